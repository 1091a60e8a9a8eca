#pragma once
// One copy of the game per data folder: an advisory lock on a file in the folder, held for the life
// of the process. The system drops it when the process ends in any way (a kill -9 included), so a
// crash never leaves the folder locked.
#include <string>

namespace numerge::platform {

class DataFolderLock {
public:
    // The lock file's name inside the data folder.
    static constexpr const char* kFileName = "numerge.lock";

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock of the (existing) folder. False, with a message for the player in `error`, when
    // another process holds it or the lock file cannot be opened (or is not a plain file); nothing in
    // the folder is changed then. On a file system without locks (some network folders) the game goes
    // on: true, with the reason in Warning().
    bool Acquire(const std::string& folder, std::string& error);
    bool Held() const { return m_fd >= 0; }
    void Release();
    // Why the folder is played without a lock ("" when it is locked).
    const std::string& Warning() const { return m_warning; }

    // Makes sure the lock file at the folder's path is still the one held: one deleted or replaced
    // under the running game is made and locked again, so that a second copy is still refused.
    // False, with the message in `error`, when another copy has taken the folder meanwhile.
    bool Keep(std::string& error);
    // The lock this process holds (the last one acquired), or null.
    static DataFolderLock* Current();

    // The locking call (flock by default); tests put one in that fails as a file system without
    // locks does.
    using LockCall = int (*)(int fd, int operation);
    static void SetLockCall(LockCall call);

private:
    // Opens and locks the file at m_path: the descriptor, or -1 with `error`.
    int OpenAndLock(std::string& error);

    int m_fd = -1;
    std::string m_folder;
    std::string m_path;
    std::string m_warning;
};

}  // namespace numerge::platform
