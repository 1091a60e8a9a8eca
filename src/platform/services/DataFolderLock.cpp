#include "platform/services/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/services/SafeFile.h"

namespace numerge::platform {

namespace {

// The process id written into the lock file by the copy that holds it ("" when unreadable).
std::string HolderOf(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return "";
    std::string id(text, static_cast<size_t>(n));
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) return "";
    return id;
}

// The lock file held is the one at the path (not deleted, not replaced by another).
bool SameFile(int fd, const std::string& path) {
    struct stat held {
    }, there{};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
           held.st_ino == there.st_ino;
}

// Who holds it, for the message of a second copy. An id of the same length as the one the file holds
// is written over it in place: emptying the file first would make the file system free its block and
// allocate it again, and flush it when the game ends.
void WriteHolder(int fd) {
    const std::string id = std::to_string(::getpid()) + "\n";
    char old[32];
    const ssize_t had = ::pread(fd, old, sizeof old, 0);
    if (had != static_cast<ssize_t>(id.size()) || std::memcmp(old, id.data(), id.size()) != 0) {
        if (had == static_cast<ssize_t>(id.size()) || ::ftruncate(fd, 0) == 0)
            (void)!::pwrite(fd, id.data(), id.size(), 0);
    }
}

DataFolderLock::LockCall g_lockCall = ::flock;
DataFolderLock* g_current = nullptr;

}  // namespace

void DataFolderLock::SetLockCall(LockCall call) {
    g_lockCall = call ? call : ::flock;
}

DataFolderLock* DataFolderLock::Current() {
    return g_current;
}

DataFolderLock::~DataFolderLock() {
    Release();
}

int DataFolderLock::OpenAndLock(std::string& error) {
    // A few tries: the file may be deleted or replaced between its opening and its locking.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string why;
        const int fd = OpenGameFile(m_path, O_RDWR | O_CREAT, why);
        if (fd < 0) {
            error = "the data folder '" + m_folder + "' cannot be locked for this copy of the game (" +
                    m_path + ": " + why + ")";
            return -1;
        }
        if (g_lockCall(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == ENOLCK || err == EOPNOTSUPP || err == ENOTSUP || err == ENOSYS) {
                // Some network folders have no locks: play on, unguarded, and say so.
                m_warning = "the data folder '" + m_folder + "' cannot be locked on its file system (" +
                            std::strerror(err) + "); the game plays on, but cannot keep a second copy off it";
                return fd;
            }
            const std::string holder = HolderOf(fd);
            ::close(fd);
            if (err == EWOULDBLOCK) {
                error = "another copy of the game" +
                        (holder.empty() ? std::string() : " (process " + holder + ")") +
                        " is playing from the data folder '" + m_folder +
                        "'; close it first, or give this one another folder with --data-dir";
            } else {
                error = "the data folder '" + m_folder + "' cannot be locked for this copy of the game (" +
                        std::strerror(err) + ")";
            }
            return -1;
        }
        if (SameFile(fd, m_path)) return fd;
        ::close(fd);  // locked a file that is no longer the lock file: again, on the one there now
    }
    error = "the data folder '" + m_folder + "' cannot be locked: its lock file " + m_path +
            " keeps being replaced";
    return -1;
}

bool DataFolderLock::Acquire(const std::string& folder, std::string& error) {
    Release();
    m_folder = folder;
    m_path = folder + "/" + kFileName;
    m_warning.clear();
    const int fd = OpenAndLock(error);
    if (fd < 0) return false;
    WriteHolder(fd);
    m_fd = fd;
    g_current = this;
    return true;
}

bool DataFolderLock::Keep(std::string& error) {
    if (m_fd < 0 || !m_warning.empty() || SameFile(m_fd, m_path)) return true;
    const int fd = OpenAndLock(error);
    if (fd < 0) return false;
    ::close(m_fd);
    m_fd = fd;
    WriteHolder(fd);
    return true;
}

void DataFolderLock::Release() {
    if (g_current == this) g_current = nullptr;
    if (m_fd < 0) return;
    ::close(m_fd);  // closing the only descriptor drops the lock
    m_fd = -1;
}

}  // namespace numerge::platform
