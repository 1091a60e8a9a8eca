// Keeping the record in step with the screen, and the ways to change a run's course: undo,
// restart, revive and back to the start screen.
#include "core/Enums.h"
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"

#include "core/DailyPuzzle.h"
#include "core/Statistics.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Log.h"
#include "util/Messenger.h"

namespace numerge::core {

void PlayUIForm::SaveThisStep() {
    Board& board = GlobalCtr::I().BoradData();
    for (int r = 0; r < boradRow; ++r) {
        for (int c = 0; c < boradCol; ++c) {
            auto it = nodeMap.find(BoardPos{r, c});
            if (it == nodeMap.end()) {
                platform::Log::Error("PlayUI: no cell at " + BoardPos{r, c}.ToString() +
                                     " when recording the step");
                continue;
            }
            board[r][c] = it->second->Value();
        }
    }
    std::optional<Queue>& queue = Mgr().NumberSolider();
    if (!queue) queue = Queue{};
    for (int i = 0; i < kQueueLength; ++i)
        (*queue)[i] = i < static_cast<int>(m_nubmerNodesList.size())
                          ? m_nubmerNodesList[static_cast<size_t>(i)]->Value()
                          : 0;
}

void PlayUIForm::UseLastStep() {
    if (isHandleNode || !HasDaoJu(DaoJuEnum::LastStep) || !Mgr().CanLastStep()) return;
    DaoJu_LastStep();
}

void PlayUIForm::DaoJu_LastStep() {
    GlobalMgr& mgr = Mgr();
    GlobalCtr& ctr = GlobalCtr::I();
    HideHint();
    isHandleNode = true;
    mgr.SetLastStepDaoJu(mgr.LastStepDaoJu() - 1);
    SetDaoJuText(static_cast<int>(DaoJuEnum::LastStep));
    ctr.RetriteDataByLastData();
    const Board& last = ctr.LastBoradData();
    for (const auto& [pos, cell] : nodeMap) cell->SetValue(last[pos.x][pos.y]);
    ReturnQueueToPool();
    const Queue lastQueue = mgr.LastNumberSolider().value_or(Queue{});
    for (int i = 0; i < kQueueLength; ++i) {
        if (lastQueue[i] == 0) break;
        CreateNumberNode(lastQueue[i]);
    }
    mgr.SetCanLastStep(false);
    SetUndoLocked(true);
    isHandleNode = false;
}

void PlayUIForm::ClickRestart() {
    if (DailyDate()) return;  // the day's puzzle has one start, and a restart would hand out a prop
    platform::UIManager::OpenUIForm("RestartSureUI", "UIWindow", false);
}

void PlayUIForm::ReStartCallBack() {
    if (DailyDate()) return;
    Restart();
}

void PlayUIForm::Restart() {
    if (isHandleNode) return;
    HideHint();
    if (platform::UIManager::HasUIForm(m_failUIId)) platform::UIManager::CloseUIForm(m_failUIId);
    Mgr().GiveLevelHints();
    ResetDaoJuNumber();
    Statistics::I().GameStarted();
    GlobalMgr& mgr = Mgr();
    mgr.SetLevel(1);
    mgr.SetTimer(kLevelSeconds);
    isStartTimer = true;
    m_isTimeOver = false;
    txt_timer->SetText("03:00");
    mgr.SetScore(0);
    txt_currentScore->SetText("0");
    txt_level->SetText(LevelText(1));

    const Board grid = GlobalCtr::I().GenerateBoradData();
    // The record holds the new run whole from now on, though the screen takes half a second to show
    // it: a save in between (the autosave, a closed window, a signal) must not pair level 1 with the
    // old run's board, queue or undo step. The new queue is dealt when the record is next loaded.
    // The old run's undo snapshot goes too: its numbers may lie beyond level 1's range.
    GlobalCtr::I().BoradData() = grid;
    mgr.NumberSolider().reset();
    mgr.SetCanLastStep(false);
    mgr.LastNumberSolider().reset();
    mgr.LastBoradData().reset();
    for (const auto& [pos, cell] : nodeMap) {
        CellPtr target = cell;
        platform::DoScale(target->GetNode(), 0.0f, 0.3f)->OnComplete(Alive([target, grid] {
            const BoardPos p = target->Pos();
            target->SetValue(grid[p.x][p.y]);
            platform::DoScale(target->GetNode(), 1.0f, 0.3f);
        }));
    }
    // The board stays busy until the new run is recorded: a tap or prop before that would take its
    // undo snapshot from the old run's record, and a move would run under the delayed save.
    isHandleNode = true;
    platform::Scheduler::Invoke(*this, "SaveThisStep", 0.5f, [this] {
        SaveThisStep();
        isHandleNode = false;
    });
    ReturnQueueToPool();
    platform::Scheduler::Invoke(*this, "FillNumberSolider", 0.3f, [this] { FillNumberSolider(); });
    ChangeTask();
    SetUndoLocked(true);
}

void PlayUIForm::Revive() {
    HideHint();  // the queue is topped up
    GlobalMgr& mgr = Mgr();
    if (mgr.Timer() < 30) {
        mgr.SetTimer(30);
        txt_timer->SetText(timeToStr(mgr.Timer()));
    }
    m_isTimeOver = false;
    isStartTimer = true;
    // The fail dialog may already have gone; the revive must still top the queue up.
    if (platform::UIManager::HasUIForm(m_failUIId))
        platform::UIManager::CloseUIForm(m_failUIId);
    else
        platform::Log::Warning("PlayUI: revive without an open fail dialog (id " +
                               std::to_string(m_failUIId) + ")");
    FillNumberSolider();
}

// Only while the board is idle: closing the screen mid-move would stop the move's routine with the
// form and leave the board busy for good.
void PlayUIForm::BackMenuUI() {
    if (isHandleNode) return;
    // Whatever came up over the screen meanwhile (the end of the run, a question) keeps it.
    if (platform::UIManager::IsCoveredFromAbove(this)) {
        platform::Log::Info("PlayUI: back to the menu dropped: " +
                            platform::UIManager::OpenForms().front()->Name() + " is open over the board");
        return;
    }
    isStartTimer = false;
    util::Messenger<GameStateEnum>::Broadcast("ChangeGameState", GameStateEnum::Ready);
}

bool PlayUIForm::OnBackKey() {
    // Only when the player could press the button itself: not under the guide's mask.
    platform::Node* back = Find("btn_back");
    if (platform::UIManager::NodeAt(back->WorldPosition()) == back) BackMenuUI();
    return true;
}

}  // namespace numerge::core
