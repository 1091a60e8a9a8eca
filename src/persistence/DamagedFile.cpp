/*
 * Passes the path to the platform's KeepFileAside and returns its result.
 */
#include "persistence/DamagedFile.h"

#include "platform/services/SafeFile.h"

namespace numerge::persistence {

std::string KeepDamagedFile(const std::string& path) {
    return platform::KeepFileAside(path);
}

}  // namespace numerge::persistence
