// The save survives interruptions: a process killed at any moment of a save, a folder that refuses
// the write, a disk that fills up in the middle of it.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "TestSupport.h"
#include "common/ChildProcess.h"
#include "core/GlobalDataJson.h"
#include "core/GlobalMgr.h"
#include "persistence/DataManagerHelper.h"
#include "persistence/DataManagerPool.h"
#include "persistence/DesTool.h"
#include "platform/services/Log.h"

namespace numerge::persistence {
namespace {

using core::ReadGlobalDataJson;
using core::WriteGlobalDataJson;

using core::GlobalData;
using core::GlobalMgr;
using platform::LogCapture;
using platform::LogLevel;
using testing::Entries;
using testing::ReadRaw;
using testing::WriteRaw;

constexpr int kSkip = 77;

// Record number k: its score is k, and every other record carries boards and queues, so that
// consecutive saves differ in length as well as content.
GlobalData RecordNo(int k) {
    GlobalData d;
    d.score = k;
    d.level = 1 + k % 9;
    d.timer = static_cast<float>(k) / 7.0f;
    if (k % 2) {
        core::Board b{};
        for (auto& row : b) row.fill(1 + k % 13);
        d.boradData = b;
        d.lastBoradData = b;
        d.numberSolider = core::Queue{1 + k % 5, 1, 2, 3, 4};
        d.lastNumberSolider = core::Queue{4, 3, 2, 1, 1 + k % 5};
    }
    return d;
}

using numerge::testing::DropRootIfRoot;
using numerge::testing::RunInChild;

class CrashSafetyTest : public testing::TempDataTest {
protected:
    DataManagerPool& Pool() { return DataManagerPool::Instance(); }
    GlobalMgr& StartGame() {
        platform::ProcessReset::RunAll();
        platform::AppPaths::SetPreferencePath(Pref());
        core::RegisterGameRecord();
        Pool().OnInit();
        return *Pool().GetModel<GlobalMgr>();
    }
    GlobalData SavedRecord() {
        const std::string raw = ReadRaw(SavePath());
        EXPECT_EQ(raw.substr(0, 3), "\xEF\xBB\xBF");
        const auto record = ReadGlobalDataJson(DesTool::DecryptString(raw.substr(3)));
        EXPECT_TRUE(record.has_value());
        return record.value_or(GlobalData{});
    }
};

TEST_F(CrashSafetyTest, ProcessKilledWhileSavingLeavesOneOfTheRecordsItWrote) {
    GlobalMgr& mgr = StartGame();
    mgr.Data() = RecordNo(0);
    Pool().SaveData();

    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> pause(100, 15000);  // microseconds before the kill
    int newest = 0;
    int advanced = 0;
    for (int round = 0; round < 30; ++round) {
        const int base = newest;
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Saves records base+1, base+2, ... back to back until it is killed.
            for (int k = base + 1;; ++k) {
                mgr.Data() = RecordNo(k);
                Pool().SaveData();
            }
        }
        ::usleep(static_cast<useconds_t>(pause(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        SCOPED_TRACE("round " + std::to_string(round));
        GlobalData saved;
        ASSERT_NO_THROW(saved = SavedRecord());
        ASSERT_GE(saved.score, base);
        ASSERT_EQ(saved, RecordNo(saved.score));
        if (saved.score > base) ++advanced;
        newest = saved.score;
    }
    EXPECT_GT(advanced, 0) << "the child never completed a save";

    // Start-up after the last kill restores the newest record and clears the half-written leftovers.
    LogCapture log;
    EXPECT_EQ(StartGame().Data(), RecordNo(newest));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(Entries(DataFolder()), std::vector<std::string>{"GlobalMgr.txt"});
}

TEST_F(CrashSafetyTest, ReadOnlyFolderRefusesTheSaveWhichReportsFailureAndKeepsTheOldSave) {
    GlobalMgr& mgr = StartGame();
    mgr.Data() = RecordNo(1);
    Pool().SaveData();
    const std::string before = ReadRaw(SavePath());
    ::chmod(Pref().c_str(), 0755);
    ::chmod(DataFolder().c_str(), 0555);

    const int rc = RunInChild([&] {
        if (!DropRootIfRoot()) return kSkip;
        LogCapture log;
        mgr.Data() = RecordNo(2);
        Pool().SaveData();
        const bool warned =
            log.Contains(LogLevel::Warning, "Saving " + SavePath() + " failed, the previous save is kept");
        const bool reported = !DataManagerHelper::SaveData("GlobalMgr", "x", true);
        return warned && reported ? 0 : 1;
    });
    if (rc == kSkip) GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadRaw(SavePath()), before);
    EXPECT_EQ(Entries(DataFolder()), std::vector<std::string>{"GlobalMgr.txt"});
    EXPECT_EQ(SavedRecord(), RecordNo(1));
}

TEST_F(CrashSafetyTest, DiskFullInTheMiddleOfASaveKeepsTheOldSave) {
    GlobalMgr& mgr = StartGame();
    mgr.Data() = RecordNo(2);  // a short record
    Pool().SaveData();
    const std::string before = ReadRaw(SavePath());

    const int rc = RunInChild([&] {
        // No file may grow past 200 bytes: the write stops part-way with "file too large".
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200, 200};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return kSkip;
        LogCapture log;
        mgr.Data() = RecordNo(3);  // a long record, far beyond the limit
        Pool().SaveData();
        return log.Contains(LogLevel::Warning, "Saving " + SavePath() + " failed") ? 0 : 1;
    });
    if (rc == kSkip) GTEST_SKIP() << "cannot limit the file size here";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadRaw(SavePath()), before);
    EXPECT_EQ(Entries(DataFolder()), std::vector<std::string>{"GlobalMgr.txt"});
}

// A damaged save that cannot even be moved aside is never saved over: the game plays on from a new
// record, and each save cycle says why it does not write.
TEST_F(CrashSafetyTest, DamagedSaveThatCannotBeKeptAsideIsNotSavedOver) {
    WriteRaw(SavePath(),
             "\xEF\xBB\xBF"
             "0123456789ABCDEF0123");
    StartGame();  // keeps it aside: put it back for the child, whose folder is read-only
    std::filesystem::rename(SavePath() + ".damaged-1", SavePath());
    ::chmod(Pref().c_str(), 0755);
    ::chmod(DataFolder().c_str(), 0555);

    const int rc = RunInChild([&] {
        if (!DropRootIfRoot()) return kSkip;
        LogCapture log;
        GlobalMgr& mgr = StartGame();
        if (!(mgr.Data() == GlobalData{})) return 1;
        if (!log.Contains(LogLevel::Error, "nor kept aside")) return 2;
        log.Clear();
        Pool().SaveData();
        const auto errors = log.Texts(LogLevel::Error);
        if (errors.size() != 1 || errors[0].rfind("保存数据[GlobalMgr]时发生异常=", 0) != 0) return 3;
        return 0;
    });
    if (rc == kSkip) GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadRaw(SavePath()),
              "\xEF\xBB\xBF"
              "0123456789ABCDEF0123");
}

}  // namespace
}  // namespace numerge::persistence
