// The data folder's lock file names the process that holds it, whatever an earlier holder left in it.
#include "platform/services/DataFolderLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace numerge::platform {
namespace {

TEST(DataFolderLockTest, TheLockFileNamesItsHolderWhateverItHeldBefore) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("numerge-lock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string id = std::to_string(::getpid()) + "\n";
    const std::string sameLength = std::string(id.size() - 1, '9') + "\n";
    for (const std::string& before : {std::string(), std::string("1\n"), sameLength, std::string(id),
                                      std::string("12345678901234567890\n"), std::string("not a number\n")}) {
        SCOPED_TRACE(before);
        const auto file = folder / DataFolderLock::kFileName;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << before;
        DataFolderLock lock;
        std::string error;
        ASSERT_TRUE(lock.Acquire(folder.string(), error)) << error;
        std::ifstream in(file, std::ios::binary);
        std::stringstream held;
        held << in.rdbuf();
        EXPECT_EQ(held.str(), id);
        // A second taker is told who plays.
        DataFolderLock second;
        EXPECT_FALSE(second.Acquire(folder.string(), error));
        EXPECT_NE(error.find("(process " + id.substr(0, id.size() - 1) + ")"), std::string::npos) << error;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace numerge::platform
