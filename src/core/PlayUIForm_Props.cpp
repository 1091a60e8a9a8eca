// The seven props. A button acts only on an idle board with a count of at least one; every action
// but the undo spends one, takes the undo snapshot and then does its work.
#include <string>

#include "core/Enums.h"
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/Notice.h"
#include "core/PlayUIForm.h"
#include "core/RandomHelper.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIManager.h"

namespace numerge::core {

namespace {
// A used-up prop's button: grey, its label dimmed (still readable: 4.6:1).
constexpr platform::Color kEmptyButton{0xC9, 0xCE, 0xD6, 0xFF};
constexpr platform::Color kEmptyLabel{0x4C, 0x56, 0x6A, 0xFF};
constexpr platform::Color kLabel{0xFF, 0xFF, 0xFF, 0xFF};
// The armed Clear and +5 buttons glow while they wait for a cell.
constexpr platform::Color kArmedColor{232, 151, 44, 255};
}  // namespace

void PlayUIForm::SetDaoJuText(int kind) {
    m_daoJuTexts[static_cast<size_t>(kind)]->SetText(std::to_string(Mgr().DaoJuCount(kind)));
    PaintDaoJuButton(kind);
}

void PlayUIForm::PaintDaoJuButton(int kind) {
    const auto k = static_cast<size_t>(kind);
    platform::Node* button = m_daoJuButtons[k].Get();
    if (!button || !button->Image()) return;
    const bool empty = Mgr().DaoJuCount(kind) < 1;
    const bool armed = IsArmed(static_cast<DaoJuEnum>(kind));
    // Armed is tested before empty: arming spends the prop at once, so a button armed with its
    // last piece has a count of 0 and still glows instead of turning grey.
    const platform::Color want = armed ? kArmedColor : empty ? kEmptyButton : m_daoJuColors[k];
    if (!(button->Image()->color == want)) button->SetImageColor(want);
    if (platform::Node* label = m_daoJuLabels[k].Get()) {
        const platform::Color ink = empty && !armed ? kEmptyLabel : kLabel;
        if (label->Text() && !(label->Text()->color == ink)) label->SetTextColor(ink);
    }
}

// Besides answering, this shows the player a notice when the count is below one. The callers below
// test it last, so a press on a busy board or an already armed prop ends without a notice.
bool PlayUIForm::HasDaoJu(DaoJuEnum kind) const {
    const int k = static_cast<int>(kind);
    if (Mgr().DaoJuCount(k) >= 1) return true;
    ShowNotice("Toast.PropEmpty", {platform::UIManager::Localize("Shop.Prop" + std::to_string(k))});
    return false;
}

void PlayUIForm::InitDaojuNumberStr() {
    for (int kind = 0; kind < kDaoJuCount; ++kind) SetDaoJuText(kind);
    ShowHintCount();
}

void PlayUIForm::ResetDaoJuNumber() {
    GlobalMgr& mgr = Mgr();
    for (int kind = 0; kind < kDaoJuCount; ++kind) mgr.SetDaoJuCount(kind, 0);
    // Both bounds can come up, so k runs from 1 to kDaoJuCount and k - 1 reaches each kind.
    // Exactly one prop starts with a count of 1.
    const int k = RandomHelper::Random(1, kDaoJuCount);
    mgr.SetDaoJuCount(k - 1, 1);
    InitDaojuNumberStr();
}

// The common start of an action: busy, one spent, snapshot. A hint shown ends: the board or the
// queue is about to change under it, or the next tap will do something else.
void PlayUIForm::SpendDaoJu(DaoJuEnum kind) {
    HideHint();
    isHandleNode = true;
    const int k = static_cast<int>(kind);
    // Nothing here stops the count from going below zero, so callers pass HasDaoJu first. The
    // board is still busy on return; each action clears isHandleNode itself or through
    // CheckAllBroad.
    Mgr().SetDaoJuCount(k, Mgr().DaoJuCount(k) - 1);
    SetDaoJuText(k);
    GlobalCtr::I().SaveLastData();
}

void PlayUIForm::UseFillNumberSolider() {
    if (isHandleNode || !HasDaoJu(DaoJuEnum::FillNumberSolider)) return;
    DaoJu_FillNumbSolider();
}

void PlayUIForm::UseDaLuan() {
    if (isHandleNode || !HasDaoJu(DaoJuEnum::DaLuan)) return;
    DaoJu_DaLuan();
}

void PlayUIForm::UseKillSomeNum() {
    // A second press while armed does nothing, so no second piece is spent. Clear and +5 can be
    // armed together: ClickNode then uses Clear on the first tap and keeps +5 for the next.
    if (isHandleNode || isUseKillSomeNum || !HasDaoJu(DaoJuEnum::KillSomeNum)) return;
    DaoJu_KillSomeNum();
}

void PlayUIForm::UseAddFive() {
    if (isHandleNode || isUseAddFive || !HasDaoJu(DaoJuEnum::AddFive)) return;
    DaoJu_AddFive();
}

void PlayUIForm::UseKillRow() {
    if (isHandleNode || !HasDaoJu(DaoJuEnum::KillRow)) return;
    DaoJu_KillRow();
}

void PlayUIForm::UseKillCol() {
    if (isHandleNode || !HasDaoJu(DaoJuEnum::KillCol)) return;
    DaoJu_KillCol();
}

void PlayUIForm::DaoJu_FillNumbSolider() {
    SpendDaoJu(DaoJuEnum::FillNumberSolider);
    FillNumberSolider();
    isHandleNode = false;
}

void PlayUIForm::DaoJu_DaLuan() {
    SpendDaoJu(DaoJuEnum::DaLuan);
    std::vector<CellPtr> cells;
    // The cells are copied out first because the loop below overwrites the map's entries. The
    // index i * boradCol + j needs a full board.
    for (const auto& [pos, cell] : nodeMap) cells.push_back(cell);
    RandomHelper::Shuffle(cells);
    for (int i = 0; i < boradRow; ++i) {
        for (int j = 0; j < boradCol; ++j) {
            const CellPtr& cell = cells[static_cast<size_t>(i * boradCol + j)];
            cell->SetPos(BoardPos{i, j});
            nodeMap[BoardPos{i, j}] = cell;
            platform::DoMove(cell->GetNode(), m_nodePosArray[i][j], 0.3f)->SetEase(platform::Ease::Linear);
        }
    }
    // 0.4 s lets the 0.3 s slides finish. No plan is pending, so CheckAllBroad plans from the
    // shuffled board, and it frees the board after the last merge.
    platform::Scheduler::Invoke(*this, "CheckAllBroad", 0.4f, [this] { CheckAllBroad(); });
}

void PlayUIForm::DaoJu_KillSomeNum() {
    SpendDaoJu(DaoJuEnum::KillSomeNum);
    isUseKillSomeNum = true;
    // The board is released so that the next tap gets through; ClickNode reads the flag, clears it
    // and does the removal.
    isHandleNode = false;
}

void PlayUIForm::DaoJu_AddFive() {
    SpendDaoJu(DaoJuEnum::AddFive);
    isUseAddFive = true;
    isHandleNode = false;
}

void PlayUIForm::DaoJu_KillRow() {
    SpendDaoJu(DaoJuEnum::KillRow);
    const int r = RandomHelper::Random(0, boradRow - 1);
    RemovalRecord record{};
    for (int c = 0; c < boradCol; ++c) {
        auto it = nodeMap.find(BoardPos{r, c});
        if (it != nodeMap.end()) {
            CellPtr cell = it->second;
            platform::DoScale(cell->GetNode(), 0.0f, 0.1f)->OnComplete(Alive([this, cell] {
                RemoveCell(cell);
            }));
        }
        // A column's entry pairs how many cells it lost with the largest row index among them:
        // here 1 and r, in DaoJu_KillCol boradRow and boradRow - 1.
        record[static_cast<size_t>(c)] = BoardPos{1, r};
    }
    // The refill reads the board from nodeMap after 0.15 s; by then the 0.1 s shrink must have
    // ended and RemoveCell taken the cells out.
    RefillRemoved(record, 0.15f);
}

void PlayUIForm::DaoJu_KillCol() {
    SpendDaoJu(DaoJuEnum::KillCol);
    const int c = RandomHelper::Random(0, boradCol - 1);
    for (int r = 0; r < boradRow; ++r) {
        auto it = nodeMap.find(BoardPos{r, c});
        if (it == nodeMap.end()) continue;
        CellPtr cell = it->second;
        platform::DoScale(cell->GetNode(), 0.0f, 0.1f)->OnComplete(Alive([this, cell] { RemoveCell(cell); }));
    }
    RemovalRecord record{};
    record[static_cast<size_t>(c)] = BoardPos{boradRow, boradRow - 1};
    RefillRemoved(record, 0.15f);
}

}  // namespace numerge::core
