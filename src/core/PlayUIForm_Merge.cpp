// The rule of the game: a tap adds the queue's head to a cell; a group of three or more equal
// neighbours merges into it, scores, refills from the top and rescans, so one tap can chain.
// The merge timeline is built while the group is searched: 0.1 s pause, one 0.3 s stage per
// dequeued cell that found members (last found slides first), then A (points) at +0, B (refill)
// at +0.2 and C (next scan) at +0.3 after the stages.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "core/RandomHelper.h"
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

void PlayUIForm::ClickNode(const CellPtr& node) {
    if (isHandleNode || m_nubmerNodesList.empty()) return;
    isHandleNode = true;
    HideHint();  // the board is about to change under it
    GlobalCtr::I().SaveLastData();
    SetUndoLocked(false);

    if (isUseKillSomeNum) {
        isUseKillSomeNum = false;
        std::vector<CellPtr> cells = SearchNodeByValue(node->Value());
        EmptyNodeRecord record{};
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
            CellPtr cell = *it;
            RecordRemoval(record, cell->Pos());
            platform::DoScale(cell->GetNode(), 0.0f, 0.3f)->OnComplete(Alive([this, cell] {
                RemoveCell(cell);
            }));
        }
        GenAndCheckNode(record, 0.32f);
        return;
    }

    if (isUseAddFive) {
        isUseAddFive = false;
        for (const CellPtr& cell : SearchNodeByValue(node->Value())) {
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
        ->OnComplete(Alive([this, node, added] {
            node->SetValue(SaturatedAdd(node->Value(), added));
            if (node->Value() <= 0) {
                const BoardPos pos = node->Pos();
                RemoveCell(node);
                EmptyNodeRecord record{};
                record[static_cast<size_t>(pos.y)] = BoardPos{1, pos.x};
                GenerateNewNode(record);
                platform::Scheduler::Invoke(*this, "CheckAllBroad", 0.12f, [this] { CheckAllBroad(); });
                return;
            }
            platform::DoScale(node->GetNode(), 1.0f, 0.1f)->SetEase(platform::Ease::Linear);
            if (SearchSameNode(node)) return;
            isHandleNode = false;
            SaveThisStep();
            if (m_nubmerNodesList.empty()) {
                OpenFailUI(false);
                isStartTimer = false;
            }
        }));
}

bool PlayUIForm::SearchSameNode(const CellPtr& node) {
    // The group first, without a tween: most cells looked at form none.
    // Pointers into nodeMap, which nothing changes during the search: no copies, no allocations.
    struct Join {
        const CellPtr* cell;
        BoardPos to;  // the neighbour it moves onto
        bool first;   // the first one joining onto that neighbour
    };
    const int v = node->Value();
    // A cell with no equal neighbour forms no group: the board scan asks this of most cells.
    bool anyEqual = false;
    for (const std::optional<BoardPos>& d : node->dir()) {
        if (!d) continue;
        const CellPtr* held = nodeMap.Get(*d);
        if (held && (*held)->Value() == v) {
            anyEqual = true;
            break;
        }
    }
    if (!anyEqual) return false;
    int sameNum = 1;
    EmptyNodeRecord record{};
    std::array<std::array<bool, kBoardCols>, kBoardRows> visited{};
    auto seen = [&visited](BoardPos p) -> bool& {  // cells stand on the board
        return visited[static_cast<size_t>(p.x)][static_cast<size_t>(p.y)];
    };
    seen(node->Pos()) = true;
    constexpr size_t kCells = static_cast<size_t>(kBoardRows) * static_cast<size_t>(kBoardCols);
    std::array<Join, kCells> joins;
    size_t joinCount = 0;
    std::array<const CellPtr*, kCells> fifo;
    fifo[0] = &node;
    size_t fifoCount = 1;
    for (size_t head = 0; head < fifoCount; ++head) {
        const CellPtr& cur = *fifo[head];
        bool first = true;
        for (const std::optional<BoardPos>& d : cur->dir()) {
            if (!d) continue;
            const CellPtr* held = nodeMap.Get(*d);
            if (!held) continue;
            const CellPtr& nb = *held;
            if (nb->Value() != v || seen(nb->Pos())) continue;
            RecordRemoval(record, nb->Pos());
            ++sameNum;
            seen(nb->Pos()) = true;
            fifo[fifoCount++] = &nb;
            joins[joinCount++] = {&nb, cur->Pos(), first};
            first = false;
        }
    }
    if (sameNum < 3) return false;

    // The same tweens, made in the same order, as the search has always made them.
    platform::SequencePtr S = platform::NewSequence();
    for (size_t k = 0; k < joinCount; ++k) {
        const Join& j = joins[k];
        platform::TweenPtr move =
            platform::DoMove((*j.cell)->GetNode(), m_nodePosArray[j.to.x][j.to.y], 0.3f);
        move->OnComplete(Alive([this, nb = *j.cell] {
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
    S->AppendCallback(Alive([this, node, v, sameNum] {
        const int points = SaturatedMul(sameNum, v);
        IncreamScore(points);
        txt_increamScore->SetText("+" + std::to_string(points));
        node->SetValue(SaturatedAdd(v, 1));
        if (node->Value() > Mgr().MaxMergeNum()) Mgr().SetMaxMergeNum(node->Value());
    }));
    S->AppendInterval(0.2f);
    S->AppendCallback(Alive([this, record] {
        ShowGoodText(m_continueNumber);
        GenerateNewNode(record);
        CreateNumberNode();
    }));
    S->AppendInterval(0.1f);
    S->AppendCallback(Alive([this] {
        txt_increamScore->SetText("");
        CheckAllBroad();
    }));
    S->PrependInterval(0.1f);
    S->SetEase(platform::Ease::Linear);
    return true;
}

void PlayUIForm::GenerateNewNode(const EmptyNodeRecord& emptyNode) {
    for (int c = 0; c < boradCol; ++c) {
        const int n = emptyNode[static_cast<size_t>(c)].x;
        const int m = emptyNode[static_cast<size_t>(c)].y;
        // The cells above the gaps fall; each missing cell on the way lengthens the fall.
        int shift = 1;
        for (int r = m - 1; r >= 0; --r) {
            auto it = nodeMap.find(BoardPos{r, c});
            if (it == nodeMap.end()) {
                ++shift;
                continue;
            }
            CellPtr cell = it->second;
            const BoardPos to{r + shift, c};
            platform::DoMove(cell->GetNode(), m_nodePosArray[to.x][to.y], 0.1f);
            cell->SetPos(to);
            nodeMap[to] = cell;
        }
        // New cells enter at the top rows from the column's entry point.
        for (int j = 0; j < n; ++j) {
            const BoardPos pos{j, c};
            CellPtr cell = InitNode(pos, GetRandomNodeValue());
            platform::Node* view = cell->GetNode();
            view->SetWorldPosition(newNodePosArray[static_cast<size_t>(c)]->WorldPosition());
            nodeMap[pos] = cell;
            platform::DoMove(view, m_nodePosArray[pos.x][pos.y], 0.1f);
        }
    }
}

void PlayUIForm::GenAndCheckNode(EmptyNodeRecord temp, float waitTime) {
    platform::Routine routine;
    routine.Wait(waitTime).Then([this, temp] { GenerateNewNode(temp); }).Wait(0.12f).Then([this] {
        CheckAllBroad();
    });
    platform::Scheduler::StartRoutine(*this, std::move(routine));
}

void PlayUIForm::CheckAllBroad() {
    for (int r = 0; r < boradRow; ++r) {
        for (int c = 0; c < boradCol; ++c) {
            auto it = nodeMap.find(BoardPos{r, c});
            if (it == nodeMap.end()) {
                platform::Log::Error("PlayUI: no cell at " + BoardPos{r, c}.ToString() +
                                     " during the board scan");
                continue;
            }
            if (SearchSameNode(it->second)) return;
        }
    }
    SaveThisStep();
    Statistics::I().Reached(Mgr().Level(), Mgr().Score());
    isHandleNode = false;
    m_continueNumber = 0;
    isStartTimer = true;
    CheckCompleteGola();
}

std::vector<PlayUIForm::CellPtr> PlayUIForm::SearchNodeByValue(int value) const {
    std::vector<CellPtr> cells;
    for (const auto& [pos, cell] : nodeMap)
        if (cell->Value() == value) cells.push_back(cell);
    return cells;
}

int PlayUIForm::GetRandomNodeValue() const {
    const int level = Mgr().Level();
    return RandomHelper::Random(3 * level - 2, 3 * level + 4);
}

void PlayUIForm::IncreamScore(int score) {
    Mgr().SetScore(SaturatedAdd(Mgr().Score(), score));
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
