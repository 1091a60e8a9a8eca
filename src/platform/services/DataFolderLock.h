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
    // another process holds it or the lock file cannot be opened; nothing in the folder is changed then.
    bool Acquire(const std::string& folder, std::string& error);
    bool Held() const { return m_fd >= 0; }
    void Release();

private:
    int m_fd = -1;
};

}  // namespace numerge::platform
