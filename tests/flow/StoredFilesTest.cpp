// The settings and statistics files as the game keeps them: whatever stands in their place that
// cannot be read (a file without permission, a FIFO, a device, a link) is left exactly as it is with
// one warning and the defaults used, a link named like a temporary file is never written through,
// and the statistics' counts never wrap.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "common/ChildProcess.h"
#include "core/Statistics.h"
#include "platform/services/Log.h"

namespace numerge::flow::testing {
namespace {

using platform::LogCapture;
using platform::LogLevel;

constexpr int kSkip = 77;

using numerge::testing::DropRootIfRoot;
// A child that must end within a minute: a game waiting on a FIFO would not.
int RunInChild(const std::function<int()>& body) {
    return numerge::testing::RunInChild(body, 60);
}

struct Entry {
    mode_t type = 0;  // S_IFREG, S_IFIFO, ...
    mode_t perms = 0;
    std::string bytes;  // a file's content, a link's target
    bool operator==(const Entry&) const = default;
};

Entry Look(const fs::path& path) {
    Entry e;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return e;
    e.type = st.st_mode & S_IFMT;
    e.perms = st.st_mode & 07777;
    if (S_ISLNK(st.st_mode)) {
        e.bytes = fs::read_symlink(path).string();
    } else if (S_ISREG(st.st_mode)) {
        e.bytes = ReadFile(path);
    }
    return e;
}

class StoredFilesTest : public GameTest {
protected:
    // The player's session: the menu's sound switch (which writes the settings) and a game started
    // (which the statistics count), then the game closed (which writes them both).
    int PlayASession() {
        Boot();
        if (!ToFirstForm()) return 10;
        if (platform::UIManager::GetUIForm("GuideUI")) PassTutorial();
        if (!harness->Press("OpenMenu") || !harness->Press("ToggleSound") || !harness->Press("CloseMenu"))
            return 11;
        if (!harness->Press("StartGame")) return 12;
        harness->Advance(1);
        Stop();
        return 0;
    }
    TempDir outside{"outside"};
};

TEST_F(StoredFilesTest, WhatCannotBeReadIsLeftAsItIsWithOneWarning) {
    enum Kind { NoPermission, Fifo, Device, Link };
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {{"mode 000", NoPermission}, {"a FIFO", Fifo}, {"a device", Device}, {"a link", Link}};
    for (const char* file : {"Settings.json", "Statistics.json"}) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(file) + " is " + k.name);
            fs::remove_all(data.Path());
            fs::create_directories(data.Path());
            ::chmod(data.Str().c_str(), 0777);
            const fs::path path = data.Path() / file;
            const fs::path target = outside.Path() / file;
            WriteFile(target, "{\"Sound.Muted\": \"true\", \"gamesPlayed\": 7}");
            bool made = true;
            switch (k.kind) {
                case NoPermission:
                    WriteFile(path, "{\"Sound.Muted\": \"true\", \"gamesPlayed\": 7}");
                    ::chmod(path.c_str(), 0);
                    break;
                case Fifo:
                    made = ::mkfifo(path.c_str(), 0644) == 0;
                    break;
                case Device:
                    made = ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;  // as /dev/null
                    break;
                case Link:
                    fs::create_symlink(target, path);
                    break;
            }
            if (!made) {
                std::printf("(%s cannot be made here)\n", k.name);
                continue;
            }
            const Entry before = Look(path);
            const int rc = RunInChild([&] {
                if (k.kind == NoPermission && !DropRootIfRoot()) return kSkip;
                LogCapture log;
                if (const int played = PlayASession()) return played;
                int warnings = 0;
                for (const std::string& line : log.Texts(LogLevel::Warning))
                    if (line.find(path.string()) != std::string::npos) ++warnings;
                if (warnings != 1) return 20 + warnings;
                return log.Count(LogLevel::Error) == 0 ? 0 : 30;
            });
            if (rc == kSkip) {
                std::printf("(cannot drop root privileges here)\n");
                continue;
            }
            EXPECT_EQ(rc, 0) << "(1x: the session failed; 2x: x warnings naming the file; -14: it hung)";
            EXPECT_TRUE(Look(path) == before) << "what stands there is left as it is";
            EXPECT_EQ(ReadFile(target), "{\"Sound.Muted\": \"true\", \"gamesPlayed\": 7}");
        }
    }
}

// The save is never read through a link in its place nor waited on as a FIFO: what stands there is
// kept aside (the link itself, its target untouched) and the game starts from a new record.
TEST_F(StoredFilesTest, TheSaveIsNeverReadThroughALinkOrWaitedOnAsAFifo) {
    ASSERT_EQ(RunInChild([&] { return PlayASession(); }), 0);
    const fs::path save = SaveFile(), target = outside.Path() / "GlobalMgr.txt";
    fs::rename(save, target);
    const std::string saved = ReadFile(target);
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "a FIFO");
        fs::remove(save.string() + ".damaged-1");
        if (link)
            fs::create_symlink(target, save);
        else
            ASSERT_EQ(::mkfifo(save.c_str(), 0644), 0);
        const int rc = RunInChild([&] {
            Boot();
            if (!ToFirstForm()) return 10;
            // A new record: the tutorial of a first game.
            return platform::UIManager::GetUIForm("GuideUI") ? 0 : 11;
        });
        EXPECT_EQ(rc, 0) << "(11: the save was read through the link; -14: it hung)";
        EXPECT_EQ(Look(save.string() + ".damaged-1").type, static_cast<mode_t>(link ? S_IFLNK : S_IFIFO));
        EXPECT_EQ(ReadFile(target), saved);
    }
}

TEST_F(StoredFilesTest, ALinkNamedLikeATemporaryFileIsNeverWrittenThrough) {
    for (const char* file : {"Settings.json", "Statistics.json"}) {
        WriteFile(outside.Path() / file, "precious");
        fs::create_symlink(outside.Path() / file, data.Path() / (std::string(file) + ".tmp"));
    }
    ASSERT_EQ(RunInChild([&] { return PlayASession(); }), 0);
    for (const char* file : {"Settings.json", "Statistics.json"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ReadFile(outside.Path() / file), "precious");
        EXPECT_EQ(Look(data.Path() / file).type, static_cast<mode_t>(S_IFREG));
    }
    EXPECT_NE(ReadFile(data.Path() / "Settings.json").find("Sound.Muted"), std::string::npos);
    EXPECT_NE(ReadFile(data.Path() / "Statistics.json").find("gamesPlayed"), std::string::npos);
}

// A count at its largest stays there instead of wrapping negative (which the next start would take
// for a damaged file and throw all the statistics away), and the best score includes the points of
// the chain that ends a run.
TEST_F(StoredFilesTest, CountsStopAtTheirLargestAndSurviveTheNextStart) {
    const long long top = std::numeric_limits<long long>::max();
    WriteFile(data.Path() / "Statistics.json", "{\"gamesPlayed\": " + std::to_string(top) +
                                                   ", \"totalMerges\": 18446744073709551615, " +
                                                   "\"bestLevel\": 3, \"secondsPlayed\": 12.5}");
    ASSERT_EQ(RunInChild([&] { return PlayASession(); }), 0);
    Boot();
    const core::StatisticsRecord r = core::Statistics::I().Record();
    EXPECT_EQ(r.gamesPlayed, top);
    EXPECT_EQ(r.totalMerges, top);
    EXPECT_EQ(r.bestLevel, 3);
    EXPECT_GE(r.secondsPlayed, 12.5);
    EXPECT_FALSE(fs::exists(data.Path() / "Statistics.json.damaged-1"));
}

// Points count towards the best score the moment they are scored: a run that ends while its last
// chain is still settling keeps them.
TEST_F(StoredFilesTest, TheBestScoreHoldsThePointsOfAChainBeforeItSettles) {
    GameOptions o;
    o.seed = 4242;
    Boot(o);
    ASSERT_TRUE(ToFirstForm());
    PassTutorial();
    ASSERT_TRUE(harness->Press("StartGame"));
    PassGuide();
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 10));
    const auto cell = MergeCell(*Play());
    ASSERT_TRUE(cell);
    harness->Tap(Play()->CellAnchor(*cell));
    // The merge has scored; the refill and the rest of the chain are still to come.
    for (int frame = 0; frame < 60 && Mgr()->Score() == 0; ++frame) harness->Frame();
    ASSERT_GT(Mgr()->Score(), 0);
    ASSERT_TRUE(Play()->IsHandleNode());
    EXPECT_EQ(core::Statistics::I().Record().bestScore, Mgr()->Score());
}

}  // namespace
}  // namespace numerge::flow::testing
