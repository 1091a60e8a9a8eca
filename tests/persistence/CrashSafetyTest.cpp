// The save survives interruptions: a process killed at any moment of a save, a folder that refuses
// the write, a disk that fills up in the middle of it.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "TestSupport.h"
#include "common/ChildProcess.h"
#include "core/GlobalDataJson.h"
#include "core/GlobalMgr.h"
#include "core/Statistics.h"
#include "persistence/DataManagerHelper.h"
#include "persistence/DataManagerPool.h"
#include "persistence/DesTool.h"
#include "platform/framework/SettingComponent.h"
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

// The settings and the statistics are written as the save is: a process killed at any moment of
// writing them leaves, for each, one of the versions it wrote (never a torn or an empty file, never
// an older one than the last complete write), and the next start clears the half-written leftovers.
// NUMERGE_KILL_TRIALS sets the number of kills (40 by default).
TEST_F(CrashSafetyTest, ProcessKilledWhileWritingSettingsAndStatisticsLeavesVersionsItWrote) {
    const char* asked = std::getenv("NUMERGE_KILL_TRIALS");
    const int trials = asked ? std::max(1, std::atoi(asked)) : 40;
    const std::string settingsPath = Pref() + "/Settings.json", statisticsPath = Pref() + "/Statistics.json";
    // Each pass of the child writes version k of both: the settings hold it as "Trial" (with a value
    // whose length changes), the statistics as their games played.
    auto writeFrom = [&](long long base) {
        platform::SettingComponent settings;
        core::Statistics& statistics = core::Statistics::I();
        for (long long k = base + 1;; ++k) {
            settings.SetString("Trial", std::to_string(k));
            settings.SetString("Padding", std::string(static_cast<size_t>(k % 97), 'x'));
            settings.Save();
            statistics.GameStarted();
            statistics.SaveIfChanged();
        }
    };
    auto versionOf = [](const std::string& text, const char* key) -> long long {
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (!doc.is_object() || !doc.contains(key)) return -1;  // torn, empty or not ours
        const auto& v = doc[key];
        return v.is_string()           ? std::stoll(v.get<std::string>())
               : v.is_number_integer() ? v.get<long long>()
                                       : -1;
    };
    std::mt19937 rng(20270103);
    std::uniform_int_distribution<int> pause(100, 20000);  // microseconds before the kill
    long long settingsSeen = 0, statisticsSeen = 0;
    int torn = 0, lost = 0, advanced = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const long long base = statisticsSeen;
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            platform::ProcessReset::RunAll();
            platform::AppPaths::SetPreferencePath(Pref());
            writeFrom(base);
        }
        ::usleep(static_cast<useconds_t>(pause(rng)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const long long settings =
            std::filesystem::exists(settingsPath) ? versionOf(ReadRaw(settingsPath), "Trial") : 0;
        const long long statistics =
            std::filesystem::exists(statisticsPath) ? versionOf(ReadRaw(statisticsPath), "gamesPlayed") : 0;
        if (settings < 0 || statistics < 0) ++torn;
        if ((settings >= 0 && settings < settingsSeen) || (statistics >= 0 && statistics < statisticsSeen))
            ++lost;
        if (statistics > statisticsSeen) ++advanced;
        settingsSeen = std::max(settingsSeen, settings);
        statisticsSeen = std::max(statisticsSeen, statistics);
        // The next pass counts on from what the file holds, as the next start of the game would.
        if (statistics >= 0) statisticsSeen = statistics;
    }
    std::printf("%d kills: %d torn, %d lost, %d with a newer version written\n", trials, torn, lost,
                advanced);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_GT(advanced, 0) << "the child never completed a write";

    // A start after the last kill reads both and leaves no temporary file beside them.
    platform::ProcessReset::RunAll();
    platform::AppPaths::SetPreferencePath(Pref());
    platform::SettingComponent settings;
    EXPECT_TRUE(settings.HasSetting("Trial"));
    EXPECT_EQ(core::Statistics::I().Record().gamesPlayed, statisticsSeen);
    for (const auto& e : std::filesystem::directory_iterator(Pref()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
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
