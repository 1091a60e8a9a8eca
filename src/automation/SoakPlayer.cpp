#include "automation/SoakPlayer.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "automation/PlayInvariants.h"
#include "core/GlobalDataJson.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "core/RandomHelper.h"
#include "flow/GameHost.h"
#include "flow/GameSettings.h"
#include "persistence/DataManagerPool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIManager.h"
#include "platform/headless/Harness.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"

namespace numerge::automation {

using flow::GameHost;
using flow::GameOptions;

namespace {

constexpr size_t kKeptViolations = 20;
constexpr size_t kRecentSteps = 16;
constexpr double kSettleLimitSeconds = 60;
constexpr int kFirstFormFrames = 600;

// Grants whose sender is an ad callback: the screen that asked (the shop, the victory dialog) may be
// gone by the time the SDK grants, and the messenger then tells the sender nobody listens. That is
// the one error a player can cause by playing.
bool IsExpectedError(const std::string& text) {
    if (text.find("but no listener found.") == std::string::npos) return false;
    for (const char* m : {"BuyAdSuccess", "Reward"})
        if (text.find(std::string("Broadcasting message ") + m + " ") != std::string::npos) return true;
    return false;
}

void VisibleButtons(platform::Node* n, std::vector<platform::Node*>& out) {
    if (!n->ActiveSelf() || n->IsDestroyed()) return;
    if (n->Button()) out.push_back(n);
    for (const auto& c : n->Children()) VisibleButtons(c.get(), out);
}

core::GlobalMgr* Mgr() {
    return persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>();
}

core::PlayUIForm* OpenPlayScreen() {
    return dynamic_cast<core::PlayUIForm*>(platform::UIManager::GetUIForm("PlayUI"));
}

// The prop buttons' handlers, in the order of DaoJuEnum.
constexpr const char* kPropHandlers[core::kDaoJuCount] = {
    "UseFillNumberSolider", "UseDaLuan",  "UseKillSomeNum", "UseAddFive",
    "UseKillRow",           "UseKillCol", "UseLastStep"};

// The dialogs of a run: none may be open without the play screen beneath.
constexpr const char* kRunDialogs[] = {"FailUI", "VictoryUI", "TaskUI", "ShopUI", "RestartSureUI", "PauseUI"};

constexpr platform::Language kLanguages[] = {
    platform::Language::English,           platform::Language::French, platform::Language::German,
    platform::Language::Japanese,          platform::Language::Korean, platform::Language::ChineseSimplified,
    platform::Language::ChineseTraditional};

// A keyed text of an open form that does not read as the dictionary says (a change of language that
// did not reach it), or empty.
std::string StaleText(platform::Node* n) {
    if (!n->ActiveSelf()) return {};
    if (const platform::TextWidget* t = n->Text(); t && !t->key.empty()) {
        const std::string want = platform::UIManager::Localize(t->key);
        if (t->text != want) return n->Name() + " reads '" + t->text + "', not '" + want + "'";
    }
    for (const auto& c : n->Children())
        if (std::string s = StaleText(c.get()); !s.empty()) return s;
    return {};
}

core::Board Shown(const core::PlayUIForm& play) {
    core::Board board{};
    for (const auto& [p, c] : play.NodeMap()) board[p.x][p.y] = c->Value();
    return board;
}

std::string MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "numerge-soak-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make a temporary save folder");
    return buf.data();
}

}  // namespace

std::string SoakReport::Summary() const {
    std::ostringstream s;
    s << "steps " << steps << ", checked at rest " << checks << ", taps " << taps << ", presses " << presses
      << ", restarts " << restarts << ", crashes " << crashes << ", highest level " << highestLevel
      << ", violations " << violationCount;
    if (!pressed.empty()) {
        s << "\n  pressed:";
        for (const auto& [name, n] : pressed) s << " " << name << " " << n;
    }
    for (const auto& v : violations) s << "\n  " << v;
    return s.str();
}

SoakPlayer::SoakPlayer(SoakOptions options) : m_options(std::move(options)), m_rng(m_options.seed) {
    if (m_options.dataDir.empty()) {
        m_dataDir = MakeTempFolder();
        m_ownsDataDir = true;
    } else {
        m_dataDir = m_options.dataDir;
    }
}

SoakPlayer::~SoakPlayer() {
    Stop(true);
    m_log.reset();
    if (m_ownsDataDir) {
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
    }
}

void SoakPlayer::Start() {
    platform::HarnessOptions h;
    h.dataDir = m_dataDir;
    h.keepDataDir = true;
    h.assetsDir = m_options.assetsDir;
    m_harness = std::make_unique<platform::Harness>(h);
    m_lastTapMicros = -1;  // a new process: its clock starts again
    GameOptions g;
    g.dataDir = m_dataDir;
    g.assetsDir = m_options.assetsDir;
    g.seed = static_cast<uint32_t>(m_rng());
    m_host = std::make_unique<GameHost>(g);
    m_host->Boot();
    if (!m_host->RunUntilFirstForm([this] { Frame(); }, kFirstFormFrames))
        Violation("no form opened within " + std::to_string(kFirstFormFrames / 60) + " s of starting");
}

void SoakPlayer::Stop(bool clean, std::string* saved) {
    if (clean && m_host) m_host->Shutdown();
    // What the shutdown saved, which may differ from the record a moment before: a closing video
    // grants a verified revive as the game stops.
    if (clean && saved && Mgr()) *saved = core::WriteGlobalDataJson(Mgr()->Data());
    if (clean) {
        m_host.reset();
        m_harness.reset();
    } else {
        // A crash: the process is gone before anything could save.
        m_harness.reset();
        m_host.reset();
    }
}

void SoakPlayer::Frame() {
    m_harness->Frame();
    if (m_rule.kind != StepRule::None)
        if (core::PlayUIForm* play = OpenPlayScreen())
            m_rule.merges = std::max(m_rule.merges, play->ContinueNumber());
}

void SoakPlayer::Advance(double seconds) {
    const long long frames = std::max(1LL, static_cast<long long>(seconds * 60));
    for (long long i = 0; i < frames; ++i) Frame();
}

platform::UIFormLogic* SoakPlayer::Top() const {
    auto forms = platform::UIManager::OpenForms();
    return forms.empty() ? nullptr : forms.front();
}

SoakReport SoakPlayer::Run(std::ostream* progress, bool stopAtFirst) {
    m_log = std::make_unique<platform::LogCapture>();
    Start();
    m_log->Clear();
    const auto began = std::chrono::steady_clock::now();
    auto lastReport = began;
    while (true) {
        if (m_options.maxSteps > 0 && m_report.steps >= m_options.maxSteps) break;
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - began).count();
        if (m_options.wallSeconds > 0 && elapsed >= m_options.wallSeconds) break;
        if (stopAtFirst && m_report.violationCount > 0) break;
        if (progress && std::chrono::duration<double>(now - lastReport).count() >= 60) {
            *progress << "[" << static_cast<long>(elapsed) << " s] " << m_report.Summary() << std::endl;
            lastReport = now;
        }
        ++m_report.steps;
        Step();
        Settle();
        Check();
    }
    return m_report;
}

void SoakPlayer::Step() {
    enum Action {
        Tap,
        Press,
        Short,
        Long,
        Focus,
        Ads,
        Escape,
        MenuMidMove,
        Language,
        QuitAfterRestart,
        Restart,
        Crash,
        kActions
    };
    // Weights per mille: on the board most steps are taps; on the other screens, button presses.
    static constexpr int kOnBoard[kActions] = {620, 200, 80, 5, 20, 20, 10, 15, 8, 7, 12, 3};
    static constexpr int kElsewhere[kActions] = {0, 690, 150, 30, 30, 40, 15, 0, 10, 0, 25, 10};
    platform::UIFormLogic* top = Top();
    const int* weights = (top && top->Name() == "PlayUI") ? kOnBoard : kElsewhere;
    int roll = core::RandomHelper::Draw(m_rng, 0, 999);
    int action = 0;
    while (action < kActions - 1 && roll >= weights[action]) roll -= weights[action++];
    static const char* kNames[kActions] = {
        "tap",    "press",         "wait",     "long wait",          "focus",   "ads",
        "escape", "menu mid-move", "language", "quit after restart", "restart", "crash"};
    Note(std::string(kNames[action]) + " on " + (top ? top->Name() : std::string("nothing")));
    switch (action) {
        case Tap:
            return TapCell();
        case Press:
            if (!PressButton()) Advance(0.5);
            return;
        case Short:
            return Advance(core::RandomHelper::DrawReal(m_rng, 0.05, 3.0));
        case Long:
            return Advance(core::RandomHelper::DrawReal(m_rng, 20, 190));
        case Focus:
            m_harness->Focus(false);
            Advance(core::RandomHelper::DrawReal(m_rng, 0, 2));
            m_harness->Focus(true);
            return;
        case Ads:
            return ChangeAds();
        case Escape:
            m_harness->PressKey(platform::Key::Escape);
            return;
        case MenuMidMove:
            return MenuDuringAMove();
        case Language:
            return SwitchLanguage();
        case QuitAfterRestart:
            return QuitRightAfterARestart();
        default:
            break;
    }
    // A new process on the same save folder.
    const bool crash = action == Crash;
    std::string before;
    Stop(!crash, &before);
    ++(crash ? m_report.crashes : m_report.restarts);
    Start();
    if (!crash && !before.empty() && Mgr()) {
        const std::string after = core::WriteGlobalDataJson(Mgr()->Data());
        if (after != before) {
            // Where they part, with a little of each side.
            size_t at = 0;
            while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
            const size_t from = at > 40 ? at - 40 : 0;
            Violation("the record after a restart differs from the one saved at shutdown: saved ..." +
                      before.substr(from, 100) + "... read ..." + after.substr(from, 100) + "...");
        }
    }
    // A crash may lose up to one autosave period, the top score with it.
    if (crash && Mgr()) {
        m_lastTopScore = Mgr()->TopScore();
        m_lastMaxMerge = Mgr()->MaxMergeNum();
    }
}

void SoakPlayer::TapCell() {
    core::PlayUIForm* play = OpenPlayScreen();
    if (!play) return;
    const int row = core::RandomHelper::Draw(m_rng, 0, 6);
    core::BoardPos pos{row, core::RandomHelper::Draw(m_rng, 0, 6)};
    // Most taps aim at a merge, as a player would, so that levels are won and the shop is seen.
    if (core::RandomHelper::Draw(m_rng, 0, 19) < 19 && !play->NumberQueue().empty() &&
        play->NodeMap().size() == 49) {
        core::Board board{};
        for (const auto& [p, c] : play->NodeMap()) board[p.x][p.y] = c->Value();
        const int head = play->NumberQueue().front()->Value();
        std::vector<core::BoardPos> merging;
        for (int r = 0; r < core::kBoardRows; ++r)
            for (int c = 0; c < core::kBoardCols; ++c) {
                core::Board tried = board;
                tried[r][c] += head;
                if (tried[r][c] > 0 && core::GroupSize(tried, core::BoardPos{r, c}) >= 3)
                    merging.push_back({r, c});
            }
        if (!merging.empty())
            pos = merging[static_cast<size_t>(
                core::RandomHelper::Draw(m_rng, 0, static_cast<int>(merging.size()) - 1))];
    }
    ++m_report.taps;
    const platform::Node* under = platform::UIManager::NodeAt(play->CellAnchor(pos));
    core::GlobalMgr* mgr = Mgr();
    if (mgr && Top() == play && Rested() && !RightAfterATap() && play->TakesInput() && under &&
        under->Button() && under->Button()->handler == "ClickNode") {
        const bool mode = play->IsUseKillSomeNum() || play->IsUseAddFive();
        m_rule.kind = mode ? StepRule::NoHeadUsed : StepRule::TapUsesHead;
        m_rule.what = mode ? "tap in a prop mode" : "tap";
        m_rule.queueBefore = play->NumberQueue().size();
        m_rule.scoreBefore = mgr->Score();
    }
    TapAt(play->CellAnchor(pos));
    // Sometimes tap again at once, while the move runs (then no rule: the second tap may count).
    if (core::RandomHelper::Draw(m_rng, 0, 9) == 0) {
        m_rule.kind = StepRule::None;
        TapAt(play->CellAnchor(pos));
    }
}

bool SoakPlayer::PressButton() {
    platform::UIFormLogic* top = Top();
    if (!top || !top->Root()) return false;
    std::vector<platform::Node*> buttons;
    VisibleButtons(top->Root(), buttons);
    std::vector<platform::Node*> live;
    // Board cells are buttons too; taps cover them, presses go to everything else.
    std::erase_if(buttons, [](platform::Node* b) { return b->Button()->handler == "ClickNode"; });
    // Live: enabled and not lying under something that would take the tap (a mask, a lock).
    for (platform::Node* b : buttons)
        if (b->Button()->interactable && platform::UIManager::NodeAt(b->WorldPosition()) == b)
            live.push_back(b);
    // Mostly buttons that work; now and then a disabled one, which must do nothing.
    std::vector<platform::Node*>& from =
        (!live.empty() && core::RandomHelper::Draw(m_rng, 0, 9) != 0) ? live : buttons;
    if (from.empty()) return false;
    platform::Node* b =
        from[static_cast<size_t>(core::RandomHelper::Draw(m_rng, 0, static_cast<int>(from.size()) - 1))];
    // On the start screen, the menu, its pages and the pause a player mostly goes on to the board
    // (or back towards it), now and then trying the settings: the soak's time belongs to the game.
    static const std::map<std::string, std::string> kOnwards = {{"StartUI", "StartGame"},
                                                                {"MenuUI", "CloseMenu"},
                                                                {"InfoUI", "CloseInfo"},
                                                                {"HelpUI", "CloseHelp"},
                                                                {"PauseUI", "OnResumeClick"}};
    if (auto onwards = kOnwards.find(top->Name());
        onwards != kOnwards.end() && core::RandomHelper::Draw(m_rng, 0, 3) != 0)
        for (platform::Node* n : live)
            if (n->Button()->handler == onwards->second) b = n;
    ++m_report.presses;
    ++m_report.pressed[b->Button()->handler.empty() ? b->Name() : b->Button()->handler];
    Note("  pressed " + b->Name() + (b->Button()->interactable ? "" : " (off)"));
    core::PlayUIForm* play = OpenPlayScreen();
    core::GlobalMgr* mgr = Mgr();
    int kind = -1;
    for (int k = 0; k < core::kDaoJuCount; ++k)
        if (b->Button()->handler == kPropHandlers[k]) kind = k;
    if (kind >= 0 && play && mgr && top == play && Rested() && !RightAfterATap() && play->TakesInput() &&
        platform::UIManager::NodeAt(b->WorldPosition()) == b) {
        // A player who has none buys one in the shop now and then, so that props are really used.
        if (mgr->DaoJuCount(kind) == 0 && core::RandomHelper::Draw(m_rng, 0, 1) == 0)
            mgr->SetDaoJuCount(kind, 1);
        const int before = mgr->DaoJuCount(kind);
        const platform::Node* lockNode = play->Find("img_lockLastStep");
        const bool lock = lockNode && lockNode->ActiveSelf();
        const bool armed = (kind == 2 && play->IsUseKillSomeNum()) || (kind == 3 && play->IsUseAddFive());
        const bool undo = kind == static_cast<int>(core::DaoJuEnum::LastStep);
        m_rule.propActs =
            b->Button()->interactable && before >= 1 && !armed && (!undo || (!lock && mgr->CanLastStep()));
        m_rule.kind = !m_rule.propActs ? StepRule::Unchanged
                      : undo           ? StepRule::Snapshot
                      : kind == 0      ? StepRule::Full
                                       : StepRule::NoHeadUsed;
        m_rule.what = std::string(kPropHandlers[kind]) + (m_rule.propActs ? "" : " (refused)");
        m_rule.prop = kind;
        m_rule.propBefore = before;
        m_rule.queueBefore = play->NumberQueue().size();
        m_rule.scoreBefore = mgr->Score();
        m_rule.snapshotQueue = mgr->LastNumberSolider().value_or(core::Queue{});
        m_rule.snapshotBoard = mgr->LastBoradData();
    }
    TapAt(b->WorldPosition());
    return true;
}

// A tap that starts a move, then at once Pause and Menu: the way back waits for the move, which may
// end the run or be followed by anything else.
void SoakPlayer::MenuDuringAMove() {
    core::PlayUIForm* play = OpenPlayScreen();
    if (!play || Top() != play) return;
    TapAt(play->CellAnchor({core::RandomHelper::Draw(m_rng, 0, 6), core::RandomHelper::Draw(m_rng, 0, 6)}));
    if (core::RandomHelper::Draw(m_rng, 0, 2) == 0) Advance(core::RandomHelper::DrawReal(m_rng, 0, 0.4));
    m_harness->Press("OpenPause");
    m_harness->Press("OnMenuClick");
    // Now and then the restart question too, while the way back waits.
    if (core::RandomHelper::Draw(m_rng, 0, 3) == 0) m_harness->Press("ClickRestart");
}

// As the menu's language button does, whatever is on screen; every text shown follows at once.
void SoakPlayer::SwitchLanguage() {
    const auto language =
        kLanguages[core::RandomHelper::Draw(m_rng, 0, static_cast<int>(std::size(kLanguages)) - 1)];
    Note("  language " + std::string(platform::LanguageName(language)));
    if (!flow::SwitchLanguage(language)) {
        Violation("the language " + std::string(platform::LanguageName(language)) +
                  " could not be switched to");
        return;
    }
    for (platform::UIFormLogic* f : platform::UIManager::OpenForms())
        if (std::string stale = f->Root() ? StaleText(f->Root()) : ""; !stale.empty())
            Violation("after a change of language, " + f->Name() + ": " + stale);
    if (core::PlayUIForm* play = OpenPlayScreen(); play && Mgr()) {
        const std::string level = play->Find("txt_level")->GetText();
        if (level != core::PlayUIForm::LevelText(Mgr()->Level()))
            Violation("after a change of language the play screen reads '" + level + "'");
    }
}

// A confirmed restart, then the game closed within the half second it takes to show the new run:
// the next process must find a whole new run.
void SoakPlayer::QuitRightAfterARestart() {
    core::PlayUIForm* play = OpenPlayScreen();
    if (!play || Top() != play || !Rested() || !play->TakesInput()) return;
    Advance(0.6);  // clear of the last tap
    if (!m_harness->Press("ClickRestart")) return;
    Advance(0.6);
    if (!Top() || Top()->Name() != "RestartSureUI" || !m_harness->Press("OnSureClick")) return;
    Advance(core::RandomHelper::DrawReal(m_rng, 0, 0.5));
    Stop(true);
    ++m_report.restarts;
    Start();
    core::GlobalMgr* mgr = Mgr();
    if (!mgr) return;
    std::string broken;
    if (mgr->Level() != 1 || mgr->Score() != 0)
        broken += " level " + std::to_string(mgr->Level()) + " score " + std::to_string(mgr->Score());
    if (mgr->CanLastStep()) broken += " an undo step";
    if (const auto& board = mgr->Data().boradData)
        for (const auto& row : *board)
            for (int v : row)
                if (v < 1 || v > 7) broken += " a cell of " + std::to_string(v);
    if (!broken.empty()) Violation("closed right after a confirmed restart, the save holds:" + broken);
}

void SoakPlayer::TapAt(platform::Vec2 point) {
    m_lastTapMicros = platform::Engine::RealTimeMicros();
    m_harness->Tap(point);
}

bool SoakPlayer::RightAfterATap() const {
    const int64_t since = platform::Engine::RealTimeMicros() - m_lastTapMicros;
    return since >= 0 && static_cast<double>(since) / 1e6 <= platform::UIManager::DoubleTapSeconds();
}

void SoakPlayer::ChangeAds() {
    static const char* modes[] = {"fill", "fill", "nofill", "unverified"};
    static const char* errors[] = {"none", "none", "none", "load", "show", "video"};
    platform::Config::Set("ads.mode", modes[core::RandomHelper::Draw(m_rng, 0, 3)]);
    platform::Config::Set("ads.error", errors[core::RandomHelper::Draw(m_rng, 0, 5)]);
    // Late answers: the asking screen may be gone when the SDK reports.
    const bool late = core::RandomHelper::Draw(m_rng, 0, 3) == 0;
    platform::Config::Set("ads.load_delay", late ? "4" : "0.5");
    platform::Config::Set("ads.auto_close", core::RandomHelper::Draw(m_rng, 0, 1) ? "true" : "false");
}

bool SoakPlayer::Rested() const {
    core::PlayUIForm* play = OpenPlayScreen();
    if (play && (play->IsHandleNode() || platform::Scheduler::PendingInvokeCount(*play) > 0)) return false;
    return platform::TweenEngine::ActiveCount() == 0;
}

void SoakPlayer::Settle() {
    const long long limit = static_cast<long long>(kSettleLimitSeconds * 60);
    for (long long i = 0; i < limit && !Rested(); ++i) Frame();
}

void SoakPlayer::Check() {
    for (const auto& line : m_log->Lines())
        if (line.level == platform::LogLevel::Error && !IsExpectedError(line.text))
            Violation("error logged: " + line.text);
    m_log->Clear();

    std::map<std::string, int> names;
    for (platform::UIFormLogic* f : platform::UIManager::OpenForms())
        if (++names[f->Name()] == 2) Violation("form " + f->Name() + " is open twice");
    // No dialog of a run outlives its screen (it would stand over the start screen, or lie unseen
    // under it, taking taps).
    if (!names.count("PlayUI"))
        for (const char* dialog : kRunDialogs)
            if (names.count(dialog)) Violation(std::string(dialog) + " is open without the play screen");

    core::GlobalMgr* mgr = Mgr();
    if (!mgr) {
        Violation("no game record");
        return;
    }
    if (mgr->TopScore() < mgr->Score())
        Violation("top score " + std::to_string(mgr->TopScore()) + " below score " +
                  std::to_string(mgr->Score()));
    if (mgr->TopScore() < m_lastTopScore)
        Violation("top score fell from " + std::to_string(m_lastTopScore) + " to " +
                  std::to_string(mgr->TopScore()));
    m_lastTopScore = mgr->TopScore();
    if (mgr->MaxMergeNum() < m_lastMaxMerge)
        Violation("the highest merge fell from " + std::to_string(m_lastMaxMerge) + " to " +
                  std::to_string(mgr->MaxMergeNum()));
    m_lastMaxMerge = mgr->MaxMergeNum();
    CheckStepRule();
    m_report.highestLevel = std::max(m_report.highestLevel, mgr->Level());

    core::PlayUIForm* play = OpenPlayScreen();
    const bool loading = platform::UIManager::GetUIForm("LoadingUI") != nullptr;
    if (play && play->IsHandleNode()) {
        // A long chain takes its time (a second or so a merge); a move that never ends is a fault.
        for (int i = 0; i < 120 * 60 && play->IsHandleNode(); ++i) Frame();
        if (play->IsHandleNode())
            Violation("the board is still busy " +
                      std::to_string(static_cast<int>(kSettleLimitSeconds) + 120) + " s after the step");
    }
    if (play && Rested()) {
        ++m_report.checks;
        const std::string broken = CheckPlayAtRest(*play, *mgr);
        if (!broken.empty()) Violation("play screen at rest: " + broken);
    }

    // Every screen must offer a way on: a button that works, or the board itself.
    platform::UIFormLogic* top = Top();
    bool wayOn = top && (top->Name() == "PlayUI" || loading || top->GroupName() == "UIAd");
    if (top && !wayOn) {
        std::vector<platform::Node*> buttons;
        VisibleButtons(top->Root(), buttons);
        for (platform::Node* b : buttons) wayOn = wayOn || b->Button()->interactable;
    }
    m_stuckSteps = wayOn ? 0 : m_stuckSteps + 1;
    if (m_stuckSteps == 20) {
        std::string shown;
        std::vector<platform::Node*> buttons;
        if (top) VisibleButtons(top->Root(), buttons);
        for (platform::Node* b : buttons)
            shown += " " + b->Name() + (b->Button()->interactable ? "" : "(off)");
        Violation("form " + (top ? top->Name() : std::string("(none)")) +
                  " offers no way on; buttons:" + (shown.empty() ? " none" : shown));
    }
    if (!top) Violation("no form is open");

    const double now = static_cast<double>(platform::Engine::GameTimeMicros()) / 1e6;
    if (!loading) {
        m_loadingSince = -1;
    } else if (m_loadingSince < 0) {
        m_loadingSince = now;
    } else if (now - m_loadingSince > 60) {
        Violation("the loading screen stayed open for over 60 s");
        m_loadingSince = now;
    }
}

void SoakPlayer::CheckStepRule() {
    const StepRule rule = m_rule;
    m_rule = StepRule{};
    core::PlayUIForm* play = OpenPlayScreen();
    core::GlobalMgr* mgr = Mgr();
    // A dialog that opened meanwhile (the clock ran out, the level was won) changes the rules.
    if (rule.kind == StepRule::None || !play || !mgr || Top() != play || !Rested()) return;
    ++m_report.ruledSteps;
    const std::string at = rule.what + ": ";
    const size_t after = play->NumberQueue().size();
    const size_t merges = static_cast<size_t>(rule.merges);
    auto expectQueue = [&](size_t want) {
        if (after != want)
            Violation(at + "the queue holds " + std::to_string(after) + " tiles, not " +
                      std::to_string(want));
    };
    switch (rule.kind) {
        case StepRule::TapUsesHead:
            if (rule.queueBefore > 0) expectQueue(std::min<size_t>(5, rule.queueBefore - 1 + merges));
            break;
        case StepRule::NoHeadUsed:
            expectQueue(std::min<size_t>(5, rule.queueBefore + merges));
            break;
        case StepRule::Full:
            expectQueue(5);
            break;
        case StepRule::Snapshot: {
            size_t n = 0;
            while (n < 5 && rule.snapshotQueue[n] != 0) ++n;
            expectQueue(n);
            if (!rule.snapshotBoard || Shown(*play) != *rule.snapshotBoard)
                Violation(at + "the board is not the one before the last move");
            break;
        }
        case StepRule::Unchanged:
            expectQueue(rule.queueBefore);
            break;
        case StepRule::None:
            break;
    }
    if (rule.prop >= 0) {
        const int want = rule.propActs ? rule.propBefore - 1 : rule.propBefore;
        if (mgr->DaoJuCount(rule.prop) != want)
            Violation(at + "the prop count is " + std::to_string(mgr->DaoJuCount(rule.prop)) + ", not " +
                      std::to_string(want));
    }
    // Only merges raise the score, and nothing on the board lowers it.
    if (mgr->Score() < rule.scoreBefore || (rule.merges == 0 && mgr->Score() != rule.scoreBefore))
        Violation(at + "the score went from " + std::to_string(rule.scoreBefore) + " to " +
                  std::to_string(mgr->Score()) + " with " + std::to_string(rule.merges) + " merges");
    // The run is lost as soon as a move settles with the queue empty.
    if (after == 0 && !platform::UIManager::GetUIForm("FailUI"))
        Violation(at + "the queue is empty and the fail dialog is not open");
}

void SoakPlayer::Note(const std::string& what) {
    m_recent.push_back(what);
    if (m_recent.size() > kRecentSteps) m_recent.pop_front();
}

void SoakPlayer::Violation(const std::string& what) {
    ++m_report.violationCount;
    if (m_report.violations.size() >= kKeptViolations) return;
    std::string text = "step " + std::to_string(m_report.steps) + ": " + what;
    // The first one of each kind comes with what led to it.
    const std::string kind = what.substr(0, 40);
    bool first = true;
    for (const auto& v : m_report.violations) first = first && v.find(kind) == std::string::npos;
    if (first)
        for (const auto& r : m_recent) text += "\n      " + r;
    m_report.violations.push_back(text);
}

}  // namespace numerge::automation
