#include "platform/services/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

DataFolderLock::~DataFolderLock() {
    Release();
}

bool DataFolderLock::Acquire(const std::string& folder, std::string& error) {
    Release();
    const std::string path = folder + "/" + kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "the data folder '" + folder + "' cannot be locked for this copy of the game (" + path +
                ": " + std::strerror(errno) + ")";
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        const std::string holder = HolderOf(fd);
        ::close(fd);
        if (why == EWOULDBLOCK) {
            error = "another copy of the game" +
                    (holder.empty() ? std::string() : " (process " + holder + ")") +
                    " is playing from the data folder '" + folder +
                    "'; close it first, or give this one another folder with --data-dir";
        } else {
            error = "the data folder '" + folder + "' cannot be locked for this copy of the game (" +
                    std::strerror(why) + ")";
        }
        return false;
    }
    // Who holds it, for the message of a second copy. An id of the same length as the one the file
    // holds is written over it in place: emptying the file first would make the file system free its
    // block and allocate it again, and flush it when the game ends.
    const std::string id = std::to_string(::getpid()) + "\n";
    char old[32];
    const ssize_t had = ::pread(fd, old, sizeof old, 0);
    if (had != static_cast<ssize_t>(id.size()) || std::memcmp(old, id.data(), id.size()) != 0) {
        if (had == static_cast<ssize_t>(id.size()) || ::ftruncate(fd, 0) == 0)
            (void)!::pwrite(fd, id.data(), id.size(), 0);
    }
    m_fd = fd;
    return true;
}

void DataFolderLock::Release() {
    if (m_fd < 0) return;
    ::close(m_fd);  // closing the only descriptor drops the lock
    m_fd = -1;
}

}  // namespace numerge::platform
