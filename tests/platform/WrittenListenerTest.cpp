/*
 * Writes one file twice, moves it aside, fails a write and then writes unheard, checking that the
 * listener got exactly the paths of the first three steps, in order.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/services/SafeFile.h"

namespace numerge::platform {
namespace {

namespace fs = std::filesystem;

// The web game stores every file the game puts in place; it hears of them through this listener.
TEST(WrittenListenerTest, HearsEveryFilePutInPlaceAndNoFailedWrite) {
    const fs::path dir = fs::temp_directory_path() / ("numerge-written-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> heard;
    // The lambda refers to the local list, so it must be unset before the test returns.
    SetWrittenListener([&heard](const std::string& path) { heard.push_back(path); });

    const std::string save = (dir / "GlobalMgr.txt").string();
    WriteFileAtomic(save, std::string("one"));
    WriteFileAtomic(save, std::string("two"));
    const std::string aside = KeepFileAside(save);
    // The writer does not create a missing parent folder; it throws, and nothing is heard.
    EXPECT_THROW(WriteFileAtomic((dir / "no-folder" / "x").string(), std::string("y")), std::system_error);
    SetWrittenListener({});
    WriteFileAtomic(save, std::string("unheard"));

    EXPECT_EQ(heard, (std::vector<std::string>{save, save, aside}));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace numerge::platform
