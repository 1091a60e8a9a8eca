// Every dialog that can come up while the player is busy with something else (Game over, victory,
// the next level's goal, the loading screen, a reward video, an interstitial, a toast), met by a
// Space, a Return or a click at the point last tapped, 0.05 s after it appears: nothing is decided,
// nothing is spent, and nothing is logged as an error.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "platform/engine/LayoutLoader.h"
#include "platform/services/Log.h"

namespace numerge::flow::testing {
namespace {

using platform::AdKind;
using platform::Key;

// What a stray key or click must leave as it was.
struct Seen {
    std::vector<std::string> forms;
    int level = 0, score = 0;
    bool fail = false;
    std::array<int, core::kDaoJuCount> props{};
    size_t queue = 0;
    int videoRequests = 0;
    bool video = false, interstitial = false;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    out << ::testing::PrintToString(s.forms) << " level " << s.level << " score " << s.score << " fail "
        << s.fail << " queue " << s.queue << " video requests " << s.videoRequests << " video " << s.video
        << " interstitial " << s.interstitial << " props";
    for (int p : s.props) out << " " << p;
    return out;
}

class EarlyInputTest : public PlayerTest {
protected:
    Seen Now() {
        Seen s;
        s.forms = OpenForms();
        s.level = Mgr()->Level();
        s.score = Mgr()->Score();
        s.fail = Mgr()->IsFail();
        for (int k = 0; k < core::kDaoJuCount; ++k) s.props[static_cast<size_t>(k)] = Mgr()->DaoJuCount(k);
        s.queue = Play() ? Play()->NumberQueue().size() : 0;
        s.videoRequests = Sim().RequestCount(AdKind::RewardVideo);
        s.video = Sim().IsShowing(AdKind::RewardVideo);
        s.interstitial = Sim().IsShowing(AdKind::Interstitial);
        return s;
    }
    // Where a button of a form stands in portrait, before the form is open.
    static platform::Vec2 LayoutCentre(const std::string& form, const std::string& node) {
        std::unique_ptr<platform::Node> root = platform::LayoutLoader::Load(form);
        const platform::Vec2 p = root->Find(node)->WorldPosition();
        return {p.x + 540, p.y + 960};
    }
    // The board cell nearest to a point: the player's last tap lands where the dialog's button comes.
    static core::BoardPos CellNear(platform::Vec2 point) {
        core::BoardPos best{0, 0};
        float bestDistance = std::numeric_limits<float>::max();
        for (int r = 0; r < core::kBoardRows; ++r)
            for (int c = 0; c < core::kBoardCols; ++c) {
                const platform::Vec2 a = Play()->CellAnchor({r, c});
                const float d = std::hypot(a.x - point.x, a.y - point.y);
                if (d < bestDistance) bestDistance = d, best = {r, c};
            }
        return best;
    }
    platform::Vec2 TapCellNear(platform::Vec2 point) {
        const platform::Vec2 at = Play()->CellAnchor(CellNear(point));
        harness->Tap(at);
        return at;
    }
    platform::Vec2 TapButton(const char* node) {
        const platform::Vec2 at = harness->FindNode(node)->WorldPosition();
        harness->Tap(at);
        return at;
    }
    // The last number tapped where Game over's revive offer comes up.
    platform::Vec2 LoseTheRun() {
        StartPlaying([](core::GlobalMgr& m) {
            m.SetIsFail(false);  // the last case's run is over
            m.SetLevel(3);
            m.SetScore(900);
            m.Data().numberSolider = core::Queue{1, 0, 0, 0, 0};
        });
        harness->Advance(0.6);
        const platform::Vec2 at = TapCellNear(LayoutCentre("FailUI", "btn_revive"));
        EXPECT_TRUE(harness->AdvanceUntil([] { return IsOpen("FailUI"); }, 3.0));
        return at;
    }
    platform::Vec2 WinTheLevel() {
        StartPlaying([](core::GlobalMgr& m) {
            m.SetIsFail(false);
            m.SetLevel(1);
            m.SetScore(1000);
            m.SetTimer(0.3f);
        });
        const platform::Vec2 at = TapCellNear(LayoutCentre("VictoryUI", "btn_continue"));
        EXPECT_TRUE(harness->AdvanceUntil([] { return IsOpen("VictoryUI"); }, 3.0));
        return at;
    }
    // Game over, then its revive offer pressed a moment later.
    platform::Vec2 AskForARevive() {
        LoseTheRun();
        harness->Advance(0.6);
        return TapButton("btn_revive");
    }
};

TEST_F(EarlyInputTest, ADialogThatJustCameUpDecidesNothingAndSpendsNothingOnAStrayKeyOrClick) {
    struct Case {
        const char* dialog;
        // Brings the dialog up; answers the point last tapped.
        std::function<platform::Vec2()> bringUp;
        std::function<bool()> shown;
    };
    const std::vector<Case> cases = {
        {"fail", [&] { return LoseTheRun(); }, [] { return IsOpen("FailUI"); }},
        {"victory", [&] { return WinTheLevel(); }, [] { return IsOpen("VictoryUI"); }},
        {"next level",
         [&] {
             WinTheLevel();
             harness->Advance(0.6);
             return TapButton("btn_continue");
         },
         [] { return IsOpen("TaskUI"); }},
        {"loading",
         [&] {
             platform::Config::Set("ads.load_delay", "1000");
             return AskForARevive();
         },
         [] { return IsOpen("LoadingUI"); }},
        {"video",
         [&] {
             const platform::Vec2 at = AskForARevive();
             EXPECT_TRUE(harness->AdvanceUntil([] { return Sim().IsShowing(AdKind::RewardVideo); }, 3.0));
             return at;
         },
         [] { return Sim().IsShowing(AdKind::RewardVideo); }},
        {"interstitial",
         [&] {
             StartPlaying([](core::GlobalMgr& m) { m.SetIsFail(false); });
             platform::Config::Set("ads.interstitial_seconds", "0");
             core::GlobalCtr::I().AdTimer = -1;
             harness->Advance(0.6);
             EXPECT_TRUE(harness->Press("ClickRestart"));
             harness->Advance(0.6);
             const platform::Vec2 at = TapButton("btn_cancel");
             EXPECT_TRUE(harness->AdvanceUntil([] { return Sim().IsShowing(AdKind::Interstitial); }, 3.0));
             return at;
         },
         [] { return Sim().IsShowing(AdKind::Interstitial); }},
        {"toast",
         [&] {
             LoseTheRun();
             platform::Config::Set("ads.mode", "nofill");
             harness->Advance(0.6);
             const platform::Vec2 at = TapButton("btn_revive");
             EXPECT_TRUE(
                 harness->AdvanceUntil([this] { return harness->FindNode("toast") != nullptr; }, 3.0));
             return at;
         },
         [this] { return harness->FindNode("toast") != nullptr; }},
    };
    const char* inputs[] = {"Space", "Return", "click"};
    for (const Case& c : cases) {
        for (const char* input : inputs) {
            SCOPED_TRACE(std::string(c.dialog) + " x " + input);
            platform::LogCapture log;
            platform::Config::Set("ads.video_seconds", "5");
            platform::Config::Set("ads.auto_close", "false");
            const platform::Vec2 last = c.bringUp();
            ASSERT_TRUE(c.shown()) << "the dialog came up";
            const Seen before = Now();
            harness->Advance(0.05);
            if (std::string(input) == "click")
                harness->Tap(last);
            else
                harness->PressKey(std::string(input) == "Space" ? Key::Space : Key::Return);
            harness->Advance(0.3);
            EXPECT_TRUE(c.shown()) << "the dialog is still there";
            EXPECT_EQ(Now(), before);
            EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{});
            Stop();
            platform::Config::Clear();
        }
    }
}

}  // namespace
}  // namespace numerge::flow::testing
