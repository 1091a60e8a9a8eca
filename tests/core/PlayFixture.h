#pragma once
// A play screen on a record set up by the test: a harness on a temporary assets folder (the real
// PlayUI layout plus tiny dialogs under the names the screen opens), an empty save folder, a seeded
// random source, and PlayUI opened in "UIWindow" pausing what it covers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "automation/PlayInvariants.h"
#include "common/Boot.h"
#include "common/Probes.h"
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "core/RandomHelper.h"
#include "persistence/DataManagerPool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIManager.h"
#include "platform/headless/Harness.h"
#include "platform/services/Log.h"
#include "util/Messenger.h"

namespace numerge::scenarios {

using core::Board;
using core::BoardPos;
using core::DaoJuEnum;
using core::GlobalMgr;
using core::PlayUIForm;
using core::Queue;

// Stand-ins for the dialogs the play screen opens; they count their openings and closings.
class TestDialog : public platform::UIFormLogic {
public:
    explicit TestDialog(std::string name) : m_dialog(std::move(name)) {}
    void OnOpen(void*) override { ++Opens()[m_dialog]; }
    void OnClose(bool) override { ++Closes()[m_dialog]; }
    static std::map<std::string, int>& Opens() {
        static std::map<std::string, int> m;
        return m;
    }
    static std::map<std::string, int>& Closes() {
        static std::map<std::string, int> m;
        return m;
    }

private:
    std::string m_dialog;
};

// Values that never match a neighbour, not even after cells fall within their columns, and never
// match a refilled cell of the low levels: column c holds 100 + 10 c + r.
inline Board Background() {
    Board b{};
    for (int r = 0; r < core::kBoardRows; ++r)
        for (int c = 0; c < core::kBoardCols; ++c) b[r][c] = 100 + 10 * c + r;
    return b;
}

// Size of the 4-connected group of equal values around a cell.
using core::GroupSize;

// What the test writes into the game record before the play screen is opened.
struct PlayRecord {
    Board board = Background();
    Queue queue{1, 1, 1, 1, 1};
    bool storeQueue = true;
    int level = 1;
    float timer = 180;
    int score = 0;
    std::array<int, core::kDaoJuCount> counts{};
    bool isFirstGame = false;
    bool isFail = false;
};

class PlayScenario : public ::testing::Test {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    double Now() const { return static_cast<double>(platform::Engine::GameTimeMicros()) / 1e6; }

protected:
    void SetUp() override { Boot(); }

    void TearDown() override { Shutdown(); }

    void Boot() {
        TestDialog::Opens().clear();
        TestDialog::Closes().clear();
        MakeAssets();
        numerge::testing::BootOptions options;
        options.assetsDir = m_assets.string();
        options.gameRecord = true;
        options.playScreen = true;
        numerge::testing::Booted booted = numerge::testing::BootHeadless(options);
        harness = std::move(booted.harness);
        mgr = booted.mgr;
        log = std::make_unique<platform::LogCapture>();
        ASSERT_NE(mgr, nullptr);
        for (const char* name : {"VictoryUI", "FailUI", "RestartSureUI", "PauseUI"}) {
            std::string n = name;
            platform::UIManager::RegisterForm(n, [n] { return std::make_unique<TestDialog>(n); });
        }
        platform::UIManager::SetLocalizer([](const std::string& key) { return key + "!"; });
        util::Messenger<core::GameStateEnum>::AddListener(
            "ChangeGameState",
            util::Action<core::GameStateEnum>::Of(this, "OnChangeGameState", [this](core::GameStateEnum s) {
                states.push_back(s);
                // As the game-state machine does: Ready closes the play screen.
                if (s == core::GameStateEnum::Ready && platform::UIManager::HasUIForm(playId))
                    platform::UIManager::CloseUIForm(playId);
            }));
        core::RandomHelper::SetSeed(seed);
        states.clear();
        form = nullptr;
    }

    void Shutdown() {
        if (expectNoErrors && log) {
            for (const std::string& line : log->Texts(platform::LogLevel::Error))
                ADD_FAILURE() << "error logged: " << line;
        }
        log.reset();
        harness.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_assets, ec);
    }

    // A new process for the next case of a table.
    void Reboot() {
        Shutdown();
        Boot();
    }

    void Write(const PlayRecord& s) {
        core::GlobalData& d = mgr->Data();
        d.boradData = s.board;
        d.numberSolider = s.storeQueue ? std::optional<Queue>(s.queue) : std::nullopt;
        d.level = s.level;
        d.timer = s.timer;
        d.score = s.score;
        d.topScore = s.score;
        for (int k = 0; k < core::kDaoJuCount; ++k) mgr->SetDaoJuCount(k, s.counts[static_cast<size_t>(k)]);
        d.isFirstGame = s.isFirstGame;
        d.isFail = s.isFail;
    }

    PlayUIForm* Open(const PlayRecord& s) {
        Write(s);
        return OpenPlay();
    }
    PlayUIForm* OpenPlay() {
        playId = harness->OpenForm("PlayUI", "UIWindow", true);
        form = dynamic_cast<PlayUIForm*>(platform::UIManager::GetUIForm(playId));
        EXPECT_NE(form, nullptr);
        return form;
    }

    // Nothing left to run: the board idle, no tween, delayed call or routine of the screen pending.
    bool AtRest() const {
        return !form->IsHandleNode() && platform::TweenEngine::ActiveCount() == 0 &&
               !platform::Scheduler::IsInvoking(*form, "CheckAllBroad") &&
               !platform::Scheduler::IsInvoking(*form, "SaveThisStep") &&
               !platform::Scheduler::IsInvoking(*form, "FillNumberSolider") &&
               platform::Scheduler::RunningRoutineCount(*form) == 0;
    }
    bool Settle(double limit = 30) {
        return harness->AdvanceUntil([this] { return AtRest(); }, limit);
    }

    // Taps the cell standing at a board position, through the normal input path.
    platform::Node* TapCell(BoardPos p) { return harness->Tap(form->CellAnchor(p)); }
    // Presses a play-screen button where it stands on the screen (a lock or dialog above it wins).
    platform::Node* TapButton(const std::string& name) {
        return harness->Tap(form->Find(name)->WorldPosition());
    }

    int Cell(BoardPos p) const { return form->NodeMap().at(p)->Value(); }
    platform::Node* CellNode(BoardPos p) const { return form->NodeMap().at(p)->GetNode(); }
    Board Shown() const {
        Board b{};
        for (const auto& [p, cell] : form->NodeMap()) b[p.x][p.y] = cell->Value();
        return b;
    }
    std::vector<int> QueueValues() const {
        std::vector<int> v;
        for (const auto& tile : form->NumberQueue()) v.push_back(tile->Value());
        return v;
    }
    std::string Text(const std::string& name) const { return form->Find(name)->GetText(); }
    int Sounds() const { return platform::Engine::SoundCount("merge"); }
    int Count(DaoJuEnum kind) const { return mgr->DaoJuCount(static_cast<int>(kind)); }
    bool IsOpen(const std::string& dialog) const { return platform::UIManager::GetUIForm(dialog) != nullptr; }

    // Runs frame by frame and notes, for each probe, the time since `from` at which it first held.
    using Probe = numerge::testing::Probe;
    void Watch(const std::vector<Probe*>& probes, double from, double limit) {
        numerge::testing::WatchProbes(*harness, probes, from, limit);
    }

    // Runs until the screen is at rest and returns each praise text as it popped up, with how long
    // it stood above scale 0 and the score when it came.
    struct Praise {
        std::string text;
        double shownFor = -1;
        int scoreAtStart = 0;
    };
    std::vector<Praise> WatchPraise(double limit) {
        std::vector<Praise> shown;
        platform::Node* good = form->Find("txt_good");
        float previous = good->Scale();
        double since = 0;
        const double end = Now() + limit;
        while (Now() < end && !AtRest()) {
            harness->Frame();
            const float scale = good->Scale();
            if (previous == 0 && scale > 0) {
                shown.push_back({good->GetText(), -1, mgr->Score()});
                since = Now();
            }
            if (previous > 0 && scale == 0 && !shown.empty()) shown.back().shownFor = Now() - since;
            previous = scale;
        }
        return shown;
    }

    // What must hold whenever the screen is at rest: 49 cells, one per position, each at its anchor
    // with its full size; no group of three; five tiles split between queue and pool, queue entry i
    // at slot 4 - i with scale 1.2 - 0.1 i, pool tiles hidden; the record equal to the views.
    ::testing::AssertionResult RestInvariants() const {
        const std::string e = automation::CheckPlayAtRest(*form, *mgr);
        if (e.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << e;
    }

    std::unique_ptr<platform::Harness> harness;
    std::unique_ptr<platform::LogCapture> log;
    GlobalMgr* mgr = nullptr;
    PlayUIForm* form = nullptr;
    int playId = 0;
    uint32_t seed = 20240601;
    bool expectNoErrors = true;
    std::vector<core::GameStateEnum> states;

private:
    void MakeAssets() {
        static int counter = 0;
        m_assets = std::filesystem::temp_directory_path() /
                   ("numerge-play-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(m_assets / "Pellago" / "UI");
        std::filesystem::copy_file(
            std::filesystem::path(NUMERGE_SOURCE_ASSETS_DIR) / "Pellago" / "UI" / "PlayUI.json",
            m_assets / "Pellago" / "UI" / "PlayUI.json", std::filesystem::copy_options::overwrite_existing);
        for (const char* name : {"VictoryUI", "FailUI", "RestartSureUI", "PauseUI"}) {
            std::ofstream out(m_assets / "Pellago" / "UI" / (std::string(name) + ".json"));
            out << R"({"name": ")" << name
                << R"(", "size": [1080, 1920], "blocker": true, "image": {"color": "#00000080"},
                     "children": [{"name": "btn_ok", "size": [300, 120], "button": {"handler": "Ok"}}]})";
        }
    }
    std::filesystem::path m_assets;
};

}  // namespace numerge::scenarios
