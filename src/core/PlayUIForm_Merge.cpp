// The move on the board, animated: a tap takes its plan from the board's rules (core/BoardRules.h),
// the new values drawn from the game's random source, and the screen plays the plan step by step.
// A merge's timeline: 0.1 s pause, one 0.3 s stage per dequeued cell that found members (last found
// slides first), then A (points) at +0, B (refill) at +0.2 and C (next scan) at +0.3 after the
// stages. A board changed outside a tap (a prop, the next level) is planned when it is scanned.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/BoardRules.h"
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "core/Statistics.h"
#include "core/StoredRange.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Log.h"

namespace numerge::core {

void PlayUIForm::RemoveCell(const CellPtr& cell) {
    auto it = nodeMap.find(cell->Pos());
    if (it != nodeMap.end() && it->second == cell) nodeMap.erase(it);
    if (platform::Node* node = cell->GetNode()) platform::Destroy(node);
}

Position PlayUIForm::BoardPosition() const {
    Position p;
    p.level = Mgr().Level();
    for (int r = 0; r < boradRow; ++r)
        for (int c = 0; c < boradCol; ++c) {
            const CellPtr* cell = nodeMap.Get(BoardPos{r, c});
            p.board[r][c] = cell && *cell ? (*cell)->Value() : kNoCell;
        }
    for (const TilePtr& tile : m_nubmerNodesList) p.queue.push_back(tile->Value());
    return p;
}

void PlayUIForm::ClickNode(const CellPtr& node) {
    if (isHandleNode || m_nubmerNodesList.empty()) return;
    isHandleNode = true;
    HideHint();  // the board is about to change under it
    GlobalCtr::I().SaveLastData();
    SetUndoLocked(false);

    TapMode mode = TapMode::Normal;
    if (isUseKillSomeNum) {
        isUseKillSomeNum = false;
        mode = TapMode::Clear;
    } else if (isUseAddFive) {
        isUseAddFive = false;
        mode = TapMode::AddFive;
    }
    GameRefill draws;
    TapOutcome plan = PlayTap(BoardPosition(), node->Pos(), draws, mode);
    m_plan = std::move(plan.merges);
    m_nextMerge = 0;
    m_planned = true;

    if (mode == TapMode::Clear) {
        for (auto it = plan.cells.rbegin(); it != plan.cells.rend(); ++it) {
            CellPtr cell = nodeMap.at(*it);
            platform::DoScale(cell->GetNode(), 0.0f, 0.3f)->OnComplete(Alive([this, cell] {
                RemoveCell(cell);
            }));
        }
        RefillThenScan([refill = std::move(plan.refill)](const Position&) { return refill; }, 0.32f);
        return;
    }

    if (mode == TapMode::AddFive) {
        for (const BoardPos& pos : plan.cells) {
            CellPtr cell = nodeMap.at(pos);
            platform::DoScale(cell->GetNode(), 0.0f, 0.3f)->OnComplete(Alive([cell] {
                cell->SetValue(SaturatedAdd(cell->Value(), 5));
                platform::DoScale(cell->GetNode(), 1.0f, 0.3f);
            }));
        }
        platform::Scheduler::Invoke(*this, "CheckAllBroad", 0.62f, [this] { CheckAllBroad(); });
        return;
    }

    const int added = TakeHeadNumber();
    platform::DoScale(node->GetNode(), 0.7f, 0.05f)
        ->SetEase(platform::Ease::Linear)
        ->OnComplete(Alive([this, node, added, removed = plan.cellRemoved, refill = std::move(plan.refill),
                            scanned = plan.scanned] {
            node->SetValue(SaturatedAdd(node->Value(), added));
            if (removed) {
                RemoveCell(node);
                ApplyRefill(refill);
                platform::Scheduler::Invoke(*this, "CheckAllBroad", 0.12f, [this] { CheckAllBroad(); });
                return;
            }
            platform::DoScale(node->GetNode(), 1.0f, 0.1f)->SetEase(platform::Ease::Linear);
            if (scanned) {
                CheckAllBroad();  // the tap's own merge, then the chain
                return;
            }
            // A tap that merges nothing ends the move without a scan.
            m_planned = false;
            isHandleNode = false;
            SaveThisStep();
            if (m_nubmerNodesList.empty()) {
                OpenFailUI(false);
                isStartTimer = false;
            }
        }));
}

void PlayUIForm::RunMerge(const MergeEvent& merge) {
    const CellPtr node = nodeMap.at(merge.survivor);
    const int v = merge.value;
    platform::SequencePtr S = platform::NewSequence();
    for (const Join& j : merge.joins) {
        const CellPtr nb = nodeMap.at(j.cell);
        platform::TweenPtr move = platform::DoMove(nb->GetNode(), m_nodePosArray[j.onto.x][j.onto.y], 0.3f);
        move->OnComplete(Alive([this, nb] {
            platform::Engine::PlaySound("merge");
            RemoveCell(nb);
        }));
        if (j.first)
            S->Prepend(move);
        else
            S->Insert(0.0f, move);
    }

    ++m_continueNumber;
    Statistics::I().Merged(m_continueNumber);
    S->AppendCallback(Alive([this, node, v, points = merge.points] {
        IncreamScore(points);
        txt_increamScore->SetText("+" + std::to_string(points));
        node->SetValue(SaturatedAdd(v, 1));
        if (node->Value() > Mgr().MaxMergeNum()) Mgr().SetMaxMergeNum(node->Value());
    }));
    S->AppendInterval(0.2f);
    S->AppendCallback(Alive([this, refill = merge.refill, queued = merge.queued] {
        ShowGoodText(m_continueNumber);
        ApplyRefill(refill);
        if (queued) CreateNumberNode(*queued);
    }));
    S->AppendInterval(0.1f);
    S->AppendCallback(Alive([this] {
        txt_increamScore->SetText("");
        CheckAllBroad();
    }));
    S->PrependInterval(0.1f);
    S->SetEase(platform::Ease::Linear);
}

void PlayUIForm::ApplyRefill(const RefillStep& moves) {
    for (const RefillMove& m : moves) {
        if (!m.arrives) {
            // A cell above the gaps falls.
            CellPtr cell = nodeMap.at(m.from);
            platform::DoMove(cell->GetNode(), m_nodePosArray[m.to.x][m.to.y], 0.1f);
            cell->SetPos(m.to);
            nodeMap[m.to] = cell;
            continue;
        }
        // A new cell enters at the top from the column's entry point.
        CellPtr cell = InitNode(m.to, m.value);
        platform::Node* view = cell->GetNode();
        view->SetWorldPosition(newNodePosArray[static_cast<size_t>(m.to.y)]->WorldPosition());
        nodeMap[m.to] = cell;
        platform::DoMove(view, m_nodePosArray[m.to.x][m.to.y], 0.1f);
    }
}

void PlayUIForm::RefillThenScan(std::function<RefillStep(const Position&)> refill, float waitTime) {
    platform::Routine routine;
    routine.Wait(waitTime)
        .Then([this, refill = std::move(refill)] { ApplyRefill(refill(BoardPosition())); })
        .Wait(0.12f)
        .Then([this] { CheckAllBroad(); });
    platform::Scheduler::StartRoutine(*this, std::move(routine));
}

void PlayUIForm::RefillRemoved(const RemovalRecord& record, float waitTime) {
    // The places are refilled as they stand then, with values drawn then.
    RefillThenScan(
        [record](const Position& now) {
            Board board = now.board;
            GameRefill draws;
            return Refill(board, record, now.level, draws);
        },
        waitTime);
}

void PlayUIForm::CheckAllBroad() {
    if (!m_planned) {
        // New cells came outside a tap: the scan is planned now, with values drawn now.
        const Position now = BoardPosition();
        for (int r = 0; r < boradRow; ++r)
            for (int c = 0; c < boradCol; ++c)
                if (now.board[r][c] == kNoCell)
                    platform::Log::Error("PlayUI: no cell at " + BoardPos{r, c}.ToString() +
                                         " during the board scan");
        GameRefill draws;
        m_plan = SettleBoard(now, draws).merges;
        m_nextMerge = 0;
        m_planned = true;
    }
    if (m_nextMerge < m_plan.size()) {
        RunMerge(m_plan[m_nextMerge++]);
        return;
    }
    m_plan.clear();
    m_planned = false;
    SaveThisStep();
    Statistics::I().Reached(Mgr().Level(), Mgr().Score());
    isHandleNode = false;
    m_continueNumber = 0;
    isStartTimer = true;
    CheckCompleteGola();
}

int PlayUIForm::GetRandomNodeValue() const {
    return GameRefill().CellValue(Mgr().Level());
}

void PlayUIForm::IncreamScore(int score) {
    Mgr().SetScore(SaturatedAdd(Mgr().Score(), score));
    // At once, not when the chain settles: a run can end before it does.
    Statistics::I().Reached(Mgr().Level(), Mgr().Score());
    RefreshGoalCue(true);
    RefreshScorePanel();
}

void PlayUIForm::ShowGoodText(int number) {
    if (number <= 1) return;
    static const char* const kPraise[] = {"Good", "Nice", "Perfect", "Wonderful", "Unbelievable"};
    const char* key = kPraise[std::min(number, 6) - 2];
    txt_good->SetText(platform::UIManager::Localize(key));
    platform::NodeRef text = txt_good;
    platform::DoScale(text.Get(), 1.0f, 0.5f)->OnComplete([text] {
        if (platform::Node* node = text.Get()) node->SetScale(0.0f);
    });
}

}  // namespace numerge::core
