#pragma once
// A returning player's game through the whole start-up chain: a record prepared as the test needs
// (a board without groups, a queue of ones), the start screen, the play screen settled; what the
// player sees and taps.
#include <cmath>
#include <functional>
#include <string>

#include "FlowFixture.h"
#include "core/GlobalCtr.h"
#include "core/PlayUIForm.h"
#include "platform/ads/AdSdk.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"
#include "screens/AdBridge.h"

namespace numerge::flow::testing {

// Values that never match a neighbour nor a level-1 refill: column c holds 100 + 10 c + r.
inline core::Board Background() {
    core::Board b{};
    for (int r = 0; r < core::kBoardRows; ++r)
        for (int c = 0; c < core::kBoardCols; ++c) b[r][c] = 100 + 10 * c + r;
    return b;
}

// The rect of a node as the player sees it, in design space.
struct Rect {
    float left, top, right, bottom;
    bool Meets(const Rect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};
inline Rect RectOf(const platform::Node* n) {
    const platform::Vec2 c = n->WorldPosition();
    const float s = std::fabs(n->WorldScale());
    return {c.x - n->Size().x * s / 2, c.y - n->Size().y * s / 2, c.x + n->Size().x * s / 2,
            c.y + n->Size().y * s / 2};
}
inline std::string Describe(const Rect& r) {
    return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + " .. " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + "]";
}

class PlayerTest : public GameTest {
protected:
    // Each test sets the ad timings it needs; none is left for the next.
    void SetUp() override { platform::Config::Clear(); }
    void TearDown() override {
        GameTest::TearDown();
        platform::Config::Clear();
    }
    // A returning player on the start screen; `record` prepares the game record first.
    // With `fresh`, the record first gets a board without groups, a queue of ones and 100 s to go;
    // otherwise the game goes on from its save file.
    void ToStartScreen(const std::function<void(core::GlobalMgr&)>& record = {}, bool fresh = true) {
        GameOptions o;
        o.seed = 4242;
        o.language = "English";
        Boot(o);
        ASSERT_TRUE(harness->AdvanceUntil([] { return Mgr() != nullptr; }, 1.0));
        if (fresh) {
            Mgr()->SetIsFirstGame(false);
            Mgr()->Data().boradData = Background();
            Mgr()->Data().numberSolider = core::Queue{1, 1, 1, 1, 1};
            Mgr()->SetTimer(100);
        }
        if (record) record(*Mgr());
        core::GlobalCtr::I().AdTimer = 1e6f;  // no ad of its own accord: each test asks for its ads
        ASSERT_TRUE(ToFirstForm());
        ASSERT_TRUE(harness->AdvanceUntil([] { return platform::UIManager::GetUIForm("StartUI"); }, 1.0));
    }
    // ... and on into the play screen, settled.
    void StartPlaying(const std::function<void(core::GlobalMgr&)>& record = {}) {
        ToStartScreen(record);
        ASSERT_TRUE(harness->Press("StartGame"));
        ASSERT_NE(Play(), nullptr);
        ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5.0));
    }
    static platform::SimulatedAdNetwork& Sim() {
        platform::AdSdk::Instance();
        return *platform::SimulatedAdNetwork::Active();
    }
    static bool IsOpen(const char* form) { return platform::UIManager::GetUIForm(form) != nullptr; }
    static int Props(core::DaoJuEnum kind) { return Mgr()->DaoJuCount(static_cast<int>(kind)); }
    static core::Board Shown() {
        core::Board b{};
        for (const auto& [pos, cell] : Play()->NodeMap()) b[pos.x][pos.y] = cell->Value();
        return b;
    }
    platform::Node* TapCell(core::BoardPos p) { return harness->Tap(Play()->CellAnchor(p)); }
    platform::Vec2 Centre(const char* node) { return harness->FindNode(node)->WorldPosition(); }
    void ShowBanner() {
        platform::Config::Set("ads.banner_seconds", "0");  // it stays
        screens::AdBridge::I().Call("banner_load_show");
        harness->Advance(0.6);  // the answer, which replaces any banner already shown
        ASSERT_TRUE(Sim().IsBannerShown());
    }
};

// ... and no error may be logged meanwhile (a test that expects one resets `log`).
class QuietPlayerTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        log = std::make_unique<platform::LogCapture>();
    }
    void TearDown() override {
        if (log)
            for (const std::string& line : log->Texts(platform::LogLevel::Error))
                ADD_FAILURE() << "error logged: " << line;
        log.reset();
        PlayerTest::TearDown();
    }
    std::unique_ptr<platform::LogCapture> log;
};

}  // namespace numerge::flow::testing
