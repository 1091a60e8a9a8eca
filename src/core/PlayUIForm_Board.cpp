// The board of the play screen: cell anchors, cell views and building the board from the record.
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"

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
    for (int i = 0; i < static_cast<int>(nodePosList.size()); ++i)
        m_nodePosArray[i / boradCol][i % boradCol] = nodePosList[static_cast<size_t>(i)]->WorldPosition();
    GlobalCtr& ctr = GlobalCtr::I();
    Board values = Mgr().IsFail() ? ctr.GenerateBoradData() : ctr.BoradData();
    for (int r = 0; r < boradRow; ++r)
        for (int c = 0; c < boradCol; ++c) nodeMap[BoardPos{r, c}] = InitNode(BoardPos{r, c}, values[r][c]);
}

}  // namespace numerge::core
