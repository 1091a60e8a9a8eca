#include "persistence/DamagedFile.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace numerge::persistence {

namespace {

std::string Candidate(const std::string& path, int n) {
    return path + ".damaged-" + std::to_string(n);
}

constexpr int kMaxCandidates = 1000;

}  // namespace

std::string KeepDamagedFile(const std::string& path) {
    for (int n = 1; n <= kMaxCandidates; ++n) {
        const std::string target = Candidate(path, n);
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

}  // namespace numerge::persistence
