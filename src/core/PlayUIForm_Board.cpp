// The board of the play screen: cell anchors, cell views and building the board from the record.
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "platform/engine/Scheduler.h"

namespace numerge::core {

PlayUIForm::CellPtr PlayUIForm::InitNode(BoardPos pos, int nodeValue) {
    platform::Node* view = platform::Instantiate(*nodeTemplate.Get(), nodeParent.Get());
    auto cell = std::make_shared<NodeLogic>(view);
    cell->SetPos(pos);
    cell->SetValue(nodeValue);
    view->SetWorldPosition(m_nodePosArray[pos.x][pos.y]);
    std::weak_ptr<NodeLogic> weak = cell;
    cell->SetOnClick(Alive([this, weak] {
        if (auto c = weak.lock()) ClickNode(c);
    }));
    return cell;
}

// Anchors run row by row; the values come from the record, or a fresh grid when the last run failed
// (the screen then restarts the run).
void PlayUIForm::BuildBoard() {
    if (nodeParent) m_nodeParentPos = nodeParent->WorldPosition();
    for (int i = 0; i < static_cast<int>(nodePosList.size()); ++i)
        m_nodePosArray[i / boradCol][i % boradCol] = nodePosList[static_cast<size_t>(i)]->WorldPosition();
    GlobalCtr& ctr = GlobalCtr::I();
    Board values = Mgr().IsFail() ? ctr.GenerateBoradData() : ctr.BoradData();
    for (int r = 0; r < boradRow; ++r)
        for (int c = 0; c < boradCol; ++c) nodeMap[BoardPos{r, c}] = InitNode(BoardPos{r, c}, values[r][c]);
}

void PlayUIForm::OnArrangementChanged() {
    m_barRingAt = -2;  // the bar's ring is drawn again where its button now stands
    if (nodePosList.empty() || !nodePosList[0]) return;
    HideHint();  // its ring stood over the old place of its cell
    // Cells hang from their container and moved with it; they move on by what their anchors moved
    // beyond that.
    const platform::Vec2 parentNow = nodeParent ? nodeParent->WorldPosition() : platform::Vec2{};
    const platform::Vec2 boardShift =
        (nodePosList[0]->WorldPosition() - m_nodePosArray[0][0]) - (parentNow - m_nodeParentPos);
    m_nodeParentPos = parentNow;
    for (int i = 0; i < static_cast<int>(nodePosList.size()); ++i)
        m_nodePosArray[i / boradCol][i % boradCol] = nodePosList[static_cast<size_t>(i)]->WorldPosition();
    for (auto& [pos, cell] : nodeMap)
        if (platform::Node* view = cell ? cell->GetNode() : nullptr)
            view->SetWorldPosition(view->WorldPosition() + boardShift);
    // Queue tiles hang from the queue's panel and moved with it; their slots move as much.
    if (platform::Node* line = NumberLine.Get()) {
        const platform::Vec2 queueShift = line->WorldPosition() - m_numberLinePos;
        for (auto& slot : m_numberNodePos) slot = slot + queueShift;
        m_numberLinePos = line->WorldPosition();
    }
    // Moves under way still head for the old places: once the board is at rest, everything is put
    // at its anchor.
    platform::Scheduler::Invoke(*this, "SnapToAnchors", 0.5f, [this] { SnapToAnchors(); });
}

void PlayUIForm::SnapToAnchors() {
    if (isHandleNode) {
        platform::Scheduler::Invoke(*this, "SnapToAnchors", 0.5f, [this] { SnapToAnchors(); });
        return;
    }
    for (auto& [pos, cell] : nodeMap)
        if (platform::Node* view = cell ? cell->GetNode() : nullptr)
            if (view->Scale() > 0) view->SetWorldPosition(m_nodePosArray[pos.x][pos.y]);
    const int n = static_cast<int>(m_nubmerNodesList.size());
    for (int i = 0; i < n; ++i)
        if (platform::Node* tile = m_nubmerNodesList[static_cast<size_t>(i)]->GetNode())
            tile->SetWorldPosition(m_numberNodePos[static_cast<size_t>(kQueueLength - 1 - i)]);
}

}  // namespace numerge::core
