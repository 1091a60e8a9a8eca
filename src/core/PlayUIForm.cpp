// The play screen's life: creation, opening, closing, cover / reveal, the save on focus loss, and the
// five-panel first-game guide.
#include "core/PlayUIForm.h"

#include "core/DailyPuzzle.h"

#include <memory>
#include <string>

#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/Notice.h"
#include "core/Statistics.h"
#include "persistence/DataManagerPool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Log.h"
#include "util/Messenger.h"

namespace numerge::core {

namespace {
// Prop kinds in DaoJuEnum order: count text node, button node, button handler.
struct DaoJuWidgets {
    const char* text;
    const char* button;
    const char* handler;
};
// Indexed by prop kind. BindButtons pairs row k with entry k of its own array of methods, so a
// change of order here must be made there too, or a button would run another prop.
constexpr DaoJuWidgets kDaoJuWidgets[kDaoJuCount] = {
    {"txt_fillNumberSolider", "btn_fillNumberSolider", "UseFillNumberSolider"},
    {"txt_daluan", "btn_daluan", "UseDaLuan"},
    {"txt_killSomeNum", "btn_killSomeNum", "UseKillSomeNum"},
    {"txt_AddFive", "btn_AddFive", "UseAddFive"},
    {"txt_killRow", "btn_killRow", "UseKillRow"},
    {"txt_killCol", "btn_killCol", "UseKillCol"},
    {"txt_lastStep", "btn_lastStep", "UseLastStep"},
};
// The queue row's own place among its siblings, where the guide puts it back.
constexpr int kNumberLineSiblingIndex = 7;
}  // namespace

void RegisterPlayUIForm() {
    platform::UIManager::RegisterForm("PlayUI", [] { return std::make_unique<PlayUIForm>(); });
}

PlayUIForm::PlayUIForm() = default;

PlayUIForm::~PlayUIForm() {
    // A form dropped while open (shutdown, a reset) must not leave handlers behind.
    try {
        // Does nothing after a normal OnClose, since m_listening is then false. The catch is
        // needed because an exception leaving a destructor would end the program.
        RemoveListeners();
    } catch (...) {
    }
}

// Looked up at each call and dereferenced untested, so GlobalCtr must hold its globalMgr before
// OnInit runs.
GlobalMgr& PlayUIForm::Mgr() const {
    return *GlobalCtr::I().globalMgr;
}

// Fills the widget references the rest of the form works with, so OnInit calls it before anything
// else. Widgets taken with Find are mostly used later without a test; txt_hint, txt_hint_reason
// and btn_lastStep_label come from TryFind and are tested at each use here.
void PlayUIForm::FindWidgets() {
    txt_good = Find("txt_good");
    txt_golaScore = Find("txt_golaScore");
    txt_level = Find("txt_level");
    txt_currentScore = Find("txt_currentScore");
    txt_timer = Find("txt_timer");
    txt_increamScore = Find("txt_increamScore");
    // The lists are emptied before they are filled, so running this again replaces the entries
    // instead of appending a second set.
    nodePosList.clear();
    for (int i = 0; i < boradRow * boradCol; ++i)
        nodePosList.push_back(Find("nodePosList/pos_" + std::to_string(i)));
    newNodePosArray.clear();
    for (int c = 0; c < boradCol; ++c)
        newNodePosArray.push_back(Find("newNodePosList/newPos_" + std::to_string(c)));
    nodeTemplate = Find("nodeTemplate");
    nodeParent = Find("nodeParent");
    NumberLine = Find("NumberLine");
    numberNodesPool.clear();
    for (int k = 0; k < kQueueLength; ++k)
        numberNodesPool.push_back(
            std::make_shared<NumberNode>(Find("NumberLine/numberNode_" + std::to_string(k))));
    for (int kind = 0; kind < kDaoJuCount; ++kind) {
        const auto k = static_cast<size_t>(kind);
        m_daoJuTexts[k] = Find(kDaoJuWidgets[kind].text);
        platform::Node* button = Find(kDaoJuWidgets[kind].button);
        m_daoJuButtons[k] = button;
        m_daoJuLabels[k] = TryFind(std::string(kDaoJuWidgets[kind].button) + "_label");
        // Keeps the colour the button has in the layout, read before the form's own code can tint
        // it; a button without an image leaves its entry as it was.
        if (button->Image()) m_daoJuColors[k] = button->Image()->color;
    }
    img_lockLastStep = Find("img_lockLastStep");
    img_hint = Find("img_hint");
    txt_hint = TryFind("txt_hint");
    txt_hint_reason = TryFind("img_hint/txt_hint_reason");
    btn_lastStep_label = TryFind("btn_lastStep_label");
    guideMask = Find("guideMask");
    for (int s = 0; s < 5; ++s) m_steps[static_cast<size_t>(s)] = Find("step" + std::to_string(s + 1));
    guide_clock = Find("guide_clock");
    guide_gola = Find("guide_gola");
    guide_score = Find("guide_score");
    img_goalReached = Find("statusPanel/img_goalReached");
    txt_goalReached = Find("statusPanel/txt_goalReached");
    lbl_goal = Find("statusPanel/lbl_goal");
    propsPanel = Find("propsPanel");
    guide_propsBlocker = Find("propsPanel/guide_propsBlocker");
}

void PlayUIForm::BindButtons() {
    void (PlayUIForm::*const uses[kDaoJuCount])() = {
        &PlayUIForm::UseFillNumberSolider, &PlayUIForm::UseDaLuan,  &PlayUIForm::UseKillSomeNum,
        &PlayUIForm::UseAddFive,           &PlayUIForm::UseKillRow, &PlayUIForm::UseKillCol,
        &PlayUIForm::UseLastStep};
    for (int kind = 0; kind < kDaoJuCount; ++kind) {
        // Copied out of the local array because the bound lambda runs long after this method has
        // returned.
        auto use = uses[kind];
        Bind(kDaoJuWidgets[kind].button, kDaoJuWidgets[kind].handler, [this, use] { (this->*use)(); });
    }
    Bind("btn_restart", "ClickRestart", [this] { ClickRestart(); });
    Bind("btn_back", "BackMenuUI", [this] { BackMenuUI(); });
    Bind("btn_pause", "OpenPause", [this] { OpenPause(); });
    Bind("btn_hint", "ShowHint", [this] { ShowHint(); });
    Bind("btn_nextStep2", "NextStep2", [this] { NextStep2(); });
    Bind("btn_nextStep3", "NextStep3", [this] { NextStep3(); });
    Bind("btn_nextStep4", "NextStep4", [this] { NextStep4(); });
    Bind("btn_nextStep5", "NextStep5", [this] { NextStep5(); });
    Bind("btn_hideGuideMask", "HideGuideMask", [this] { HideGuideMask(); });
}

// Builds the screen from the saved record. The widgets must be found first, and the board must
// exist before Restart, which runs when the saved run had already failed. A saved clock at zero or
// below moves on to the next level.
void PlayUIForm::OnInit(void* userData) {
    (void)userData;
    FindWidgets();
    BindButtons();
    // Passes the lock's own layout state back in, so that the label, its opposite, agrees with it
    // from the start.
    SetUndoLocked(img_lockLastStep->ActiveSelf());
    GlobalMgr& mgr = Mgr();

    m_nubmerNodesList.clear();
    nodeMap.clear();
    BuildBoard();
    if (mgr.IsFail()) Restart();
    RefreshScorePanel();
    InitTask();
    InitNumberSolider();
    m_numberLinePos = NumberLine->WorldPosition();
    if (mgr.Timer() <= 0) NextLevel();
    InitDaojuNumberStr();
    // Cleared after the test above has used it; OnOpen reads the same flag and would otherwise
    // reset the score once more.
    mgr.SetIsFail(false);
    if (mgr.IsFirstGame()) {
        // These two highlights wait for their steps: NextStep2 shows the score and NextStep3 the
        // goal. The texts are copied last, once the score panel and the level have been set up.
        guide_gola->SetActive(false);
        guide_score->SetActive(false);
        guideMask->SetActive(true);
        CopyGuideTexts();
    }
}

// Runs at each opening, while OnInit builds the screen, so whatever may have changed while the
// form was closed is refreshed here: language, palette, clock and a lost run.
void PlayUIForm::OnOpen(void* userData) {
    (void)userData;
    GlobalMgr& mgr = Mgr();
    RegisterListeners();
    InitTask();  // the level's text too: the language may have changed while the screen was closed
    // A clock at zero or below gets a full level's time, so the player does not open a level that
    // is already over.
    if (mgr.Timer() <= 0) mgr.SetTimer(kLevelSeconds);
    if (mgr.IsFail()) {
        mgr.SetIsFail(false);
        txt_currentScore->SetText("0");
        mgr.SetScore(0);
    }
    isStartTimer = true;
    txt_timer->SetText(timeToStr(mgr.Timer()));
    RepaintTiles();
    RefreshGoalCue(false);
    // During the first-game guide the clock stands still; HideGuideMask starts it.
    if (mgr.IsFirstGame()) isStartTimer = false;
    // A daily puzzle, where DailyDate() holds a value, hides the restart button; other runs show
    // it again, since the form can be reopened for either kind.
    if (platform::Node* restart = TryFind("btn_restart")) restart->SetActive(!DailyDate());
    m_cursor = BoardPos{3, 3};
    m_cursorShown = false;
    m_barFocus = -1;
    RefreshKeyboardMarks();
}

void PlayUIForm::OnClose(bool isShutdown) {
    (void)isShutdown;
    Statistics::I().SaveIfChanged();
    // Also cancels the pending timed call, so it does not fire on a closed screen.
    HideHint();
    RemoveListeners();
}

void PlayUIForm::RegisterListeners() {
    // A second call without a removal between would register each handler twice, and one message
    // would then run it twice.
    if (m_listening) return;
    util::Messenger<>::AddListener("Revive", util::Action<>::Bind(this, &PlayUIForm::Revive));
    util::Messenger<>::AddListener("Restart", util::Action<>::Bind(this, &PlayUIForm::ReStartCallBack));
    util::Messenger<>::AddListener("NextLevel", util::Action<>::Bind(this, &PlayUIForm::NextLevel));
    util::Messenger<>::AddListener("PauseRestart", util::Action<>::Bind(this, &PlayUIForm::PauseRestart));
    util::Messenger<>::AddListener("PauseMenu", util::Action<>::Bind(this, &PlayUIForm::PauseMenu));
    // The engine holds this callback, so it tests the life token before it touches the form, which
    // may already be destroyed.
    m_focusListener = platform::Engine::AddFocusListener([life = LifeToken(), this](bool hasFocus) {
        if (!life.expired()) OnApplicationFocus(hasFocus);
    });
    m_listening = true;
}

void PlayUIForm::RemoveListeners() {
    if (!m_listening) return;
    // Cleared before the removals, so a later call, such as the destructor's after OnClose,
    // returns at once.
    m_listening = false;
    platform::Engine::RemoveListener(m_focusListener);
    m_focusListener = -1;
    // No handles were kept for these messages: each handler is named again by object and method,
    // so these lines must mirror those in RegisterListeners.
    util::Messenger<>::RemoveListener("Revive", util::Action<>::Bind(this, &PlayUIForm::Revive));
    util::Messenger<>::RemoveListener("Restart", util::Action<>::Bind(this, &PlayUIForm::ReStartCallBack));
    util::Messenger<>::RemoveListener("NextLevel", util::Action<>::Bind(this, &PlayUIForm::NextLevel));
    util::Messenger<>::RemoveListener("PauseRestart", util::Action<>::Bind(this, &PlayUIForm::PauseRestart));
    util::Messenger<>::RemoveListener("PauseMenu", util::Action<>::Bind(this, &PlayUIForm::PauseMenu));
}

void PlayUIForm::OnCover() {
    isStartTimer = false;
}

void PlayUIForm::OnReveal() {
    // A form covered during the guide must not start the clock when it comes back.
    if (!Mgr().IsFirstGame()) isStartTimer = true;
    RepaintTiles();
}

// The lock image and the button's label are opposites: exactly one is active after the call,
// provided the layout has the label.
void PlayUIForm::SetUndoLocked(bool locked) {
    img_lockLastStep->SetActive(locked);
    if (platform::Node* label = btn_lastStep_label.Get()) label->SetActive(!locked);
}

// Setting a tile to the value it already has makes it read its colours again from the current
// palette. Board cells below 1 are skipped, as they are not drawn; queue tiles are not filtered,
// because they may be negative.
void PlayUIForm::RepaintTiles() {
    for (auto& [pos, cell] : nodeMap)
        if (cell && cell->Value() >= 1) cell->SetValue(cell->Value());
    for (auto& tile : m_nubmerNodesList)
        if (tile) tile->SetValue(tile->Value());
}

void PlayUIForm::OnApplicationFocus(bool hasFocus) {
    // Saved before the pause form opens below. Regaining focus does nothing in this method.
    if (!hasFocus) persistence::DataManagerPool::Instance().SaveData();
    if (!hasFocus) Statistics::I().SaveIfChanged();
    // Back at the desk, the player finds the game paused rather than the clock run down.
    if (!hasFocus && platform::UIManager::KeyForm() == this) OpenPause();
}

TapMode PlayUIForm::ArmedMode() const {
    // The first tap with both armed clears.
    if (isUseKillSomeNum) return TapMode::Clear;
    if (isUseAddFive) return TapMode::AddFive;
    return TapMode::Normal;
}

// The shared gate for FindHint and ShowHint: no move in progress, a number in the queue, no guide
// showing, the form open and play allowed.
bool PlayUIForm::BoardTakesATap() const {
    return !isHandleNode && !m_nubmerNodesList.empty() && !GuideShown() && IsOpen() && CanPlayerPlay();
}

// Searches without spending a hint or showing anything. An empty result still carries the armed
// mode, from which ShowHint picks its message. One empty cell on the board is enough to refuse,
// since the solver is asked about a full board.
Hint PlayUIForm::FindHint(const SolverOptions& options) const {
    Hint none;
    none.armed = ArmedMode();
    if (!BoardTakesATap()) return none;
    const Position position = BoardPosition();
    for (const auto& row : position.board)
        for (int v : row)
            if (v == kNoCell) return none;  // not at rest
    // The caller's options are copied so that the armed mode can be replaced by the form's actual
    // one.
    SolverOptions asked = options;
    asked.armed = ArmedMode();
    return Solve(position, asked);
}

// A hint is paid for only once a tap has been found: a blocked board, an empty stock and a search
// without result all return before SpendHint.
Hint PlayUIForm::ShowHint() {
    // Drops the previous hint's timer too. Asked again one second after the first, the old timer
    // would otherwise take the new hint away one second early.
    HideHint();
    if (!BoardTakesATap()) return FindHint();  // nothing to say where a tap does nothing
    if (Mgr().HintsLeft() < 1) {
        ShowNotice("Toast.NoHintsLeft");
        return Hint{};
    }
    Hint hint = FindHint();
    if (!hint.tap) {
        // Asked on a board at rest with nothing that scores: say so rather than do nothing; with a
        // prop armed, that the prop waits for a cell.
        if (hint.armed == TapMode::Normal)
            ShowNotice("Toast.NoScoringMove");
        else
            ShowNotice(
                "Toast.PropWaiting",
                {platform::UIManager::Localize(hint.armed == TapMode::Clear ? "Shop.Prop2" : "Shop.Prop3")});
        return hint;
    }
    // The result can be ignored because HintsLeft was at least 1 above. The count is redrawn after
    // this, so that it shows the reduced number.
    Mgr().SpendHint();
    ShowHintCount();
    img_hint->SetWorldPosition(m_nodePosArray[hint.tap->x][hint.tap->y]);
    if (platform::Node* why = txt_hint_reason.Get()) why->SetText(ReasonWord(hint));
    img_hint->SetActive(true);
    platform::Scheduler::Invoke(*this, "HideHint", kHintSeconds, [this] { HideHint(); });
    return hint;
}

std::string PlayUIForm::ReasonWord(const Hint& hint) {
    const char* key = nullptr;
    switch (hint.reason) {
        case HintReason::Merge:
            key = "PlayUI.HintMerge";
            break;
        case HintReason::Chain:
            key = "PlayUI.HintChain";
            break;
        case HintReason::SetsUp:
            key = "PlayUI.HintSetsUp";
            break;
        case HintReason::None:
            // Returns before the lookup, so the null key is not passed on.
            return "";
    }
    std::string text = platform::UIManager::Localize(key);
    const size_t at = text.find("{0}");
    // Replaces the three characters of the first placeholder: with a count of 4, "Chain of {0}"
    // becomes "Chain of 4". A text without the placeholder stays as it is.
    if (at != std::string::npos) text.replace(at, 3, std::to_string(hint.reasonCount));
    return text;
}

void PlayUIForm::ShowHintCount() {
    if (platform::Node* count = txt_hint.Get()) count->SetText(std::to_string(Mgr().HintsLeft()));
}

// Works with no hint showing and before the widgets are found, so callers need not check first.
void PlayUIForm::HideHint() {
    platform::Scheduler::CancelInvoke(*this, "HideHint");
    if (img_hint) img_hint->SetActive(false);
}

bool PlayUIForm::IsHintShown() const {
    return img_hint && img_hint->ActiveSelf();
}

// These are copies that do not follow the live texts; they stay right during the guide because the
// clock is stopped.
void PlayUIForm::CopyGuideTexts() {
    guide_clock->Find("txt")->SetText(txt_timer->GetText());
    guide_score->Find("txt")->SetText(txt_currentScore->GetText());
    guide_gola->Find("txt")->SetText(txt_golaScore->GetText());
}

// The guide: each step sends the previous highlight beneath the overlay and raises the next one.
void PlayUIForm::NextStep2() {
    // Panels count from 0 and steps from 1, so step 2 hides m_steps[0] and shows m_steps[1].
    m_steps[0]->SetActive(false);
    m_steps[1]->SetActive(true);
    guide_score->SetActive(true);
    guide_clock->SetAsFirstSibling();
    guide_clock->SetActive(false);  // beneath the overlay its ring would only stand in the way
}

void PlayUIForm::NextStep3() {
    m_steps[1]->SetActive(false);
    m_steps[2]->SetActive(true);
    guide_gola->SetActive(true);
    guide_score->SetAsFirstSibling();
    guide_score->SetActive(false);
}

void PlayUIForm::NextStep4() {
    m_steps[2]->SetActive(false);
    m_steps[3]->SetActive(true);
    guide_gola->SetAsFirstSibling();
    guide_gola->SetActive(false);
    // Here the real queue row is raised, not a copy as with the clock, score and goal, so
    // NextStep5 has to put it back.
    NumberLine->SetAsLastSibling();
}

void PlayUIForm::NextStep5() {
    m_steps[3]->SetActive(false);
    m_steps[4]->SetActive(true);
    // Done before the props panel's index is read. If both share a parent, taking the row from the
    // end back to place 7 shifts a panel at 8 to 9, and an index read earlier would be one too
    // low.
    NumberLine->SetSiblingIndex(kNumberLineSiblingIndex);
    // The last step is about the props: their bar stands above the overlay, out of reach until
    // the guide is closed.
    m_propsPanelIndex = propsPanel->SiblingIndex();
    propsPanel->SetAsLastSibling();
    guide_propsBlocker->SetActive(true);
}

void PlayUIForm::HideGuideMask() {
    // A negative index means there is no raised panel to put back, as when the guide is closed
    // before its last step; resetting it keeps a second call from moving the panel again.
    if (m_propsPanelIndex >= 0) {
        propsPanel->SetSiblingIndex(m_propsPanelIndex);
        m_propsPanelIndex = -1;
    }
    guide_propsBlocker->SetActive(false);
    guideMask->SetActive(false);
    // Clears the flag that OnOpen and OnReveal test, so from now on they let the clock run.
    Mgr().SetIsFirstGame(false);
    Statistics::I().GameStarted();  // the very first run begins
    isStartTimer = true;
}

}  // namespace numerge::core
