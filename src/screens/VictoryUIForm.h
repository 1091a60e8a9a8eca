#pragma once
// VictoryUI: the level's goal was reached. Settles the level (goal subtracted, level advanced) as it
// opens, offers a score reward per watched video, the shop, and continuing to the next goal.
#include <string>

#include "platform/engine/UIForm.h"
#include "screens/FormListeners.h"

namespace numerge::screens {

class VictoryUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    std::string MainButton() const override { return "btn_continue"; }
    bool HoldsEarlyInput() const override { return true; }
    void OnOpen(void* userData) override;
    void OnClose(bool isShutdown) override;
    void OnReveal() override;
    void OnLanguageChanged() override;  // the best score line

    void OnRewardClick();
    void OnShopClick();
    void OnContinueClick();
    // "Reward": a victory video was watched to the end.
    void OnRewardStep();

    int RewardScore() const { return m_rewardScore; }

private:
    void SetButtonsInteractable(bool interactable);

    platform::Node* txt_score = nullptr;
    platform::Node* txt_gola = nullptr;
    platform::Node* txt_residue = nullptr;
    platform::Node* txt_rewardScore = nullptr;
    platform::Node* btn_reward = nullptr;
    platform::Node* btn_shop = nullptr;
    platform::Node* btn_continue = nullptr;
    int m_rewardScore = 0;
    int m_loadingId = 0;
    FormListeners m_listeners;
};

}  // namespace numerge::screens
