#include "persistence/DamagedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace numerge::persistence {

namespace {

// The wall-clock time only names the kept copy, so support can tell copies apart.
std::string Stamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
    return buf;
}

std::string Candidate(const std::string& path, const std::string& stamp, int n) {
    std::string name = path + ".damaged-" + stamp;
    if (n > 1) name += "-" + std::to_string(n);
    return name;
}

constexpr int kMaxCandidates = 1000;

}  // namespace

std::string KeepDamagedFile(const std::string& path) {
    const std::string stamp = Stamp();
    for (int n = 1; n <= kMaxCandidates; ++n) {
        const std::string target = Candidate(path, stamp, n);
        // A hard link fails rather than replace an existing name; then the save's own name goes.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());
            return target;
        }
        if (errno == EEXIST) continue;
        // File systems without hard links: check, then rename (one writer, the game itself).
        if (::access(target.c_str(), F_OK) == 0) continue;
        if (::rename(path.c_str(), target.c_str()) == 0) return target;
        throw std::system_error(errno, std::generic_category(), "cannot keep " + path + " aside");
    }
    throw std::system_error(EEXIST, std::generic_category(), "too many kept copies beside " + path);
}

std::string KeepDamagedText(const std::string& path, const std::string& text) {
    const std::string stamp = Stamp();
    for (int n = 1; n <= kMaxCandidates; ++n) {
        const std::string target = Candidate(path, stamp, n);
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw std::system_error(errno, std::generic_category(), "cannot write " + target);
        }
        const char* p = text.data();
        size_t left = text.size();
        while (left > 0) {
            const ssize_t w = ::write(fd, p, left);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                const int err = errno;
                ::close(fd);
                throw std::system_error(err, std::generic_category(), "cannot write " + target);
            }
            p += w;
            left -= static_cast<size_t>(w);
        }
        ::fsync(fd);
        ::close(fd);
        return target;
    }
    throw std::system_error(EEXIST, std::generic_category(), "too many kept copies beside " + path);
}

}  // namespace numerge::persistence
