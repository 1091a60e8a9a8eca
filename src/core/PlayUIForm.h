#pragma once
// The play screen: the 7 x 7 board, the number queue, the status texts, the props, undo / restart /
// revive, and the first-game guide. Its methods are split by concern over PlayUIForm*.cpp:
//   PlayUIForm.cpp        creation, opening, closing, cover / reveal, focus save, guide steps
//   PlayUIForm_Board.cpp  cell anchors and building the board from the record
//   PlayUIForm_Queue.cpp  the five recycled queue tiles
//   PlayUIForm_Merge.cpp  the tap, the group search and merge timeline, refill, the chain scan
//   PlayUIForm_Level.cpp  status texts, the level clock, the goal check, the next level
//   PlayUIForm_Undo.cpp   recording a step, undo, restart, revive, back to the menu
//   PlayUIForm_Props.cpp  the seven props and their counts
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BoardPos.h"
#include "core/BoardRules.h"
#include "core/CellGrid.h"
#include "core/Enums.h"
#include "core/GlobalData.h"
#include "core/NodeLogic.h"
#include "core/NumberNode.h"
#include "core/Solver.h"
#include "platform/engine/Node.h"
#include "platform/engine/Types.h"
#include "platform/engine/UIForm.h"

namespace numerge::core {

class GlobalMgr;

// Makes "PlayUI" known to the form manager (the game state that starts a run opens it by that name).
void RegisterPlayUIForm();

class PlayUIForm : public platform::UIFormLogic {
public:
    using CellPtr = std::shared_ptr<NodeLogic>;
    using TilePtr = std::shared_ptr<NumberNode>;

    PlayUIForm();
    ~PlayUIForm() override;

    // Form steps.
    void OnInit(void* userData) override;
    void OnOpen(void* userData) override;
    void OnClose(bool isShutdown) override;
    void OnCover() override;
    void OnReveal() override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnApplicationFocus(bool hasFocus);
    // The back key acts as the back button (and, like it, only while the board is idle).
    bool OnBackKey() override;
    // Portrait or landscape: the board and the queue follow their anchors to the new place.
    void OnArrangementChanged() override;
    void OnLanguageChanged() override { InitTask(); }
    // Keyboard play (PlayUIForm_Keys.cpp): the board cursor, the prop keys, restart, pause, hint.
    bool OnKey(platform::Key key, platform::KeyMods mods) override;
    bool UsesFocusRing() const override;
    // The cell under the keyboard cursor, or nothing while it is hidden.
    std::optional<BoardPos> Cursor() const;
    // Tab moves from the board into the prop bar and the buttons (and Shift+Tab back); the button
    // the ring is on, or "" while the keys are on the board.
    std::string FocusedBarButton() const;
    // Clear and +5 wait for a cell once pressed; their buttons show it.
    bool IsArmed(DaoJuEnum kind) const;
    // The pause form over the board (the pause button, P, a lost focus).
    void OpenPause();
    bool IsPauseOpen() const;
    // H: the hint button's hint.
    void AskHint();

    // Board.
    CellPtr InitNode(BoardPos pos, int nodeValue);
    // Every cell and queue tile at its anchor (the screen was turned while they moved).
    void SnapToAnchors();
    // Paints every cell and queue tile again in the current palette.
    void RepaintTiles();
    // The lock over the undo button; the button's own label is hidden beneath it.
    void SetUndoLocked(bool locked);
    // "Level 1" in the player's language.
    static std::string LevelText(int level);

    // Number queue.
    void InitNumberSolider();
    void CreateNumberNode(std::optional<int> nodeValue = std::nullopt);
    void FillNumberSolider();

    // Taps and merges (PlayUIForm_Merge.cpp): a tap plays the plan the board's rules give it.
    void ClickNode(const CellPtr& node);
    // The board scan: the next merge of the move's plan, or, for a board changed outside a tap, a plan
    // made now; once none is left the move ends.
    void CheckAllBroad();
    // The board as the cells stand (kNoCell where none is), the queue and the level.
    Position BoardPosition() const;
    int GetRandomNodeValue() const;
    void IncreamScore(int score);
    void ShowGoodText(int number);

    // Goals, clock and levels.
    void RefreshScorePanel();
    void InitTask();
    void ChangeTask();
    static std::string timeToStr(float inTime);
    void CheckCompleteGola();
    // The goal panel turns green once the score reaches the goal (with a chime when it happens in
    // play), so the player knows the rest of the level is for extra points.
    void RefreshGoalCue(bool chime);
    bool IsGoalCueShown() const;
    void OpenFailUI(bool pauseCovered);  // closes a restart question left open by the lost run
    void NextLevel();

    // Undo, restart, revive, back.
    void SaveThisStep();
    void UseLastStep();
    void DaoJu_LastStep();
    void ClickRestart();
    void ReStartCallBack();
    void Restart();
    void Revive();
    void BackMenuUI();

    // Props.
    void InitDaojuNumberStr();
    void ResetDaoJuNumber();
    void UseFillNumberSolider();
    void UseDaLuan();
    void UseKillSomeNum();
    void UseAddFive();
    void UseKillRow();
    void UseKillCol();
    void DaoJu_FillNumbSolider();
    void DaoJu_DaLuan();
    void DaoJu_KillSomeNum();
    void DaoJu_AddFive();
    void DaoJu_KillRow();
    void DaoJu_KillCol();

    // Hints: the solver's suggestion for the board at rest over the known queue, for what the next
    // tap will do (an armed Clear or +5 included); no tap while the board cannot take one (a move
    // runs, the queue is empty, the guide, a dialog or the pause lies over it, the window is in the
    // background). ShowHint, the hint button, also rings the suggested cell for kHintSeconds with a
    // word saying why, and takes one of the hints left (kHintsPerLevel a level, then bought ones);
    // with none left it shows nothing. Neither changes the board or draws from the game's random
    // source.
    Hint FindHint(const SolverOptions& options = {}) const;
    Hint ShowHint();
    // The ring's word for a hint, in the player's language.
    static std::string ReasonWord(const Hint& hint);
    // The mode the next tap plays in.
    TapMode ArmedMode() const;
    // Nothing keeps a tap from reaching the board and playing.
    bool BoardTakesATap() const;
    void HideHint();
    bool IsHintShown() const;
    static constexpr float kHintSeconds = 2.0f;

    // The first-game guide.
    void NextStep2();
    void NextStep3();
    void NextStep4();
    void NextStep5();
    void HideGuideMask();

    // Read-only views for tools and tests.
    const CellGrid<CellPtr>& NodeMap() const { return nodeMap; }
    const std::vector<TilePtr>& NumberQueue() const { return m_nubmerNodesList; }
    const std::vector<TilePtr>& NumberPool() const { return numberNodesPool; }
    platform::Vec2 CellAnchor(BoardPos pos) const { return m_nodePosArray[pos.x][pos.y]; }
    platform::Vec2 QueueSlot(int k) const { return m_numberNodePos[static_cast<size_t>(k)]; }
    bool IsHandleNode() const { return isHandleNode; }
    bool IsStartTimer() const { return isStartTimer; }
    // Nothing covers the screen and the window has the focus: the player can reach the board.
    bool CanPlayerPlay() const;
    bool IsTimeOver() const { return m_isTimeOver; }
    bool IsUseKillSomeNum() const { return isUseKillSomeNum; }
    bool IsUseAddFive() const { return isUseAddFive; }
    int ContinueNumber() const { return m_continueNumber; }
    int FailUIId() const { return m_failUIId; }

    static constexpr float kLevelSeconds = 180.0f;

private:
    GlobalMgr& Mgr() const;
    // Wraps a tween or sequence callback so it does nothing once this form is gone (the call is
    // kept as it is, not in a function object of its own).
    template <class F>
    std::function<void()> Alive(F call) const {
        return [life = LifeToken(), call = std::move(call)] {
            if (!life.expired()) call();
        };
    }
    void BindButtons();
    void FindWidgets();
    void BuildBoard();
    // Takes the head of the queue off (its tile back to the pool) and returns its value.
    int TakeHeadNumber();
    int RandomQueueValue() const;
    // Takes a cell out of the board map (when it still holds it) and destroys its view.
    void RemoveCell(const CellPtr& cell);
    // One merge of a plan: its slides, points, refill and queue entry, then the next scan.
    void RunMerge(const MergeEvent& merge);
    // The falls and new cells of a refill.
    void ApplyRefill(const RefillStep& moves);
    // After `waitTime` the refill `refill` makes of the board as it then stands, then (0.12 s later) the
    // scan.
    void RefillThenScan(std::function<RefillStep(const Position&)> refill, float waitTime);
    // The places a prop removed, refilled after `waitTime` with values drawn then, then the scan.
    void RefillRemoved(const RemovalRecord& record, float waitTime);
    void ReturnQueueToPool();
    void SetDaoJuText(int kind);
    // The prop's button as its count and state say: its own colour, armed, or grey when used up.
    void PaintDaoJuButton(int kind);
    // True when one is left; otherwise a note says where to get more.
    bool HasDaoJu(DaoJuEnum kind) const;
    void ShowHintCount();  // the hints left, on the hint button
    void SpendDaoJu(DaoJuEnum kind);
    void RegisterListeners();
    void RemoveListeners();
    bool GuideShown() const;
    // The guide's highlights show the panel's own figures.
    void CopyGuideTexts();
    bool CursorVisible() const;  // Cursor() has a value
    // Shows or hides the cursor and the armed props' colour (each frame and after each key).
    void RefreshKeyboardMarks();
    void PauseRestart();
    void PauseMenu();

    // Layout widgets.
    platform::NodeRef txt_good;
    platform::NodeRef txt_golaScore;
    platform::NodeRef txt_level;
    platform::NodeRef txt_currentScore;
    platform::NodeRef txt_timer;
    std::vector<platform::NodeRef> nodePosList;
    std::vector<platform::NodeRef> newNodePosArray;
    platform::NodeRef nodeTemplate;
    platform::NodeRef nodeParent;
    std::array<platform::NodeRef, 7> m_daoJuTexts;  // txt_fillNumberSolider ... txt_lastStep
    std::array<platform::NodeRef, 7> m_daoJuButtons;
    std::array<platform::NodeRef, 7> m_daoJuLabels;
    std::array<platform::Color, 7> m_daoJuColors{};  // the buttons' colours in the layout
    platform::NodeRef guideMask;
    std::array<platform::NodeRef, 5> m_steps;  // step1 ... step5
    platform::NodeRef NumberLine;
    platform::NodeRef guide_clock;
    platform::NodeRef guide_gola;
    platform::NodeRef guide_score;
    platform::NodeRef txt_increamScore;
    platform::NodeRef img_lockLastStep;
    platform::NodeRef img_hint;
    platform::NodeRef txt_hint;
    platform::NodeRef txt_hint_reason;
    platform::NodeRef btn_lastStep_label;
    platform::NodeRef img_goalReached;
    platform::NodeRef txt_goalReached;
    platform::NodeRef lbl_goal;
    platform::NodeRef propsPanel;
    platform::NodeRef guide_propsBlocker;
    int m_propsPanelIndex = -1;  // the prop bar's own place, while the guide has raised it

    // Board.
    int boradRow = kBoardRows;
    int boradCol = kBoardCols;
    std::array<std::array<platform::Vec2, kBoardCols>, kBoardRows> m_nodePosArray{};
    CellGrid<CellPtr> nodeMap;

    // Queue.
    std::array<platform::Vec2, kQueueLength> m_numberNodePos{};
    platform::Vec2 m_numberLinePos{};  // where the queue's panel stood when the slots were taken
    platform::Vec2 m_nodeParentPos{};  // where the cells' container stood when the anchors were taken
    std::vector<TilePtr> m_nubmerNodesList;
    std::vector<TilePtr> numberNodesPool;

    // Flags.
    bool isHandleNode = false;
    int m_failUIId = 0;
    bool m_isTimeOver = false;
    int m_continueNumber = 0;
    bool isStartTimer = false;
    bool isUseKillSomeNum = false;
    bool isUseAddFive = false;

    // The move under way: its merges still to show.
    std::vector<MergeEvent> m_plan;
    size_t m_nextMerge = 0;
    bool m_planned = false;

    bool m_listening = false;
    int m_focusListener = -1;

    // Keyboard play.
    BoardPos m_cursor{3, 3};
    bool m_cursorShown = false;
    platform::NodeRef m_cursorNode;
    int m_pauseUIId = 0;
    int m_barFocus = -1;  // index into the bar's buttons; -1: the board
    platform::NodeRef m_barRing;
    int m_barRingAt = -1;  // where the ring was drawn
};

}  // namespace numerge::core
