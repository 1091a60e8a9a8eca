#pragma once
// GuideUI: the scripted three-tap tutorial of the very first game, on three tiny fixed boards. Every
// number, score and timing is fixed; nothing touches the real board or the game record. The menu
// opens it again as a replay (opening data: kReplay); Skip or Escape leaves it at any step.
#include <vector>

#include "core/NodeLogic.h"
#include "core/NumberNode.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIForm.h"
#include "platform/engine/UIManager.h"

namespace numerge::screens {

class GuideUIForm : public platform::UIFormLogic {
public:
    // The opening data of a replay from the menu.
    static constexpr const char* kReplay = "Replay";
    // Opens the tutorial again over the form on top (the saved run is not touched).
    static int OpenReplay();

    void OnInit(void* userData) override;
    // Every opening starts at the first step with the fixed values.
    void OnOpen(void* userData) override;
    bool OnBackKey() override;
    bool IsReplay() const { return m_replay; }
    // Skip, Escape and the closing panel's start button: the first game goes on to the start
    // screen; a replay closes.
    void SkipTutorial();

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
    void ResetSteps();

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
    bool m_replay = false;
    // Where the cells and queue tiles stand in the layout (the steps move them).
    std::vector<platform::Vec2> m_cellPlaces;
    std::vector<platform::Vec2> m_soliderPlaces;
    std::vector<platform::TweenPtr> m_tweens;  // of the steps played since the last opening
};

}  // namespace numerge::screens
