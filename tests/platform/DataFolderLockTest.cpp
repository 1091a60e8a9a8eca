// The data folder's lock file names the process that holds it, whatever an earlier holder left in it.
#include "platform/services/DataFolderLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace numerge::platform {
namespace {

// Seeds the lock file with one leftover after another, takes the lock, and compares the file byte
// for byte with this process's id and a line break. While that lock is held, a second one on the
// same folder must be refused with the holder's id in its error. Both locks are locals of the loop
// body, so they are gone before the next round rewrites the file.
TEST(DataFolderLockTest, TheLockFileNamesItsHolderWhateverItHeldBefore) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("numerge-lock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string id = std::to_string(::getpid()) + "\n";
    // As many bytes as the real id: for process 4321 it is "9999" and a line break, so the file's
    // size alone can't tell them apart.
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

// A lock file deleted (or replaced) under the running game is made and locked again at its next
// check, so that a second copy is still refused.
TEST(DataFolderLockTest, ALockFileDeletedUnderTheGameIsTakenAgain) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("numerge-lock-deleted-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    DataFolderLock lock;
    std::string error;
    ASSERT_TRUE(lock.Acquire(folder.string(), error)) << error;
    EXPECT_EQ(DataFolderLock::Current(), &lock);
    std::filesystem::remove(folder / DataFolderLock::kFileName);
    ASSERT_TRUE(lock.Keep(error)) << error;
    EXPECT_TRUE(std::filesystem::exists(folder / DataFolderLock::kFileName));
    DataFolderLock second;
    EXPECT_FALSE(second.Acquire(folder.string(), error));
    EXPECT_NE(error.find("another copy of the game"), std::string::npos) << error;
    lock.Release();
    EXPECT_EQ(DataFolderLock::Current(), nullptr);
    std::filesystem::remove_all(folder);
}

// Without locks on the folder's file system (some network folders say ENOLCK or EOPNOTSUPP) the
// game plays on, with a warning; a FIFO or a link in the lock file's place is refused.
TEST(DataFolderLockTest, AFileSystemWithoutLocksPlaysOnAndWhatIsNotAFileIsRefused) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("numerge-lock-none-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const int err : {ENOLCK, EOPNOTSUPP}) {
        static int failWith = 0;
        failWith = err;
        DataFolderLock::SetLockCall([](int, int) {
            errno = failWith;
            return -1;
        });
        DataFolderLock lock;
        std::string error;
        EXPECT_TRUE(lock.Acquire(folder.string(), error)) << error;
        EXPECT_NE(lock.Warning().find("cannot be locked on its file system"), std::string::npos);
        DataFolderLock::SetLockCall(nullptr);
    }
    const auto file = folder / DataFolderLock::kFileName;
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    DataFolderLock lock;
    std::string error;
    EXPECT_FALSE(lock.Acquire(folder.string(), error));
    EXPECT_NE(error.find("it is a FIFO"), std::string::npos) << error;
    std::filesystem::remove(file);
    std::filesystem::create_symlink(folder / "elsewhere", file);
    EXPECT_FALSE(lock.Acquire(folder.string(), error));
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere")) << "never made through the link";
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace numerge::platform
