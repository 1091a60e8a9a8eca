#pragma once
// GuideUI: the scripted three-tap tutorial of the very first game, on three tiny fixed boards. Every
// number, score and timing is fixed; nothing touches the real board or the game record.
#include <vector>

#include "core/NodeLogic.h"
#include "core/NumberNode.h"
#include "platform/engine/UIForm.h"

namespace numerge::screens {

class GuideUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;

    void FirstClick();
    void SecondClick();
    void ThirdClick();
    void ShowSecond();
    void SHowThird();
    void ShowComplete();
    void StartGame();

    // Cells of step s (0..2), left / middle / right (0..2); queue tile k (0..4).
    core::NodeLogic& Cell(int step, int index) { return m_cells[static_cast<size_t>(step * 3 + index)]; }
    core::NumberNode& Solider(int k) { return soliders[static_cast<size_t>(k)]; }

private:
    struct Step;
    void PlayStep(const Step& step);

    std::vector<core::NodeLogic> m_cells;  // firstNode1..3, secondeNode1..3, thirdNode1..3
    platform::Node* first = nullptr;
    platform::Node* seconde = nullptr;
    platform::Node* third = nullptr;
    platform::Node* four = nullptr;
    platform::Node* solider = nullptr;
    std::vector<core::NumberNode> soliders;
    platform::Node* txt_score = nullptr;
    bool isFirstClick = false;
    bool isSecondClick = false;
    bool isThirdClick = false;
};

}  // namespace numerge::screens
