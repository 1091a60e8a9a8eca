#pragma once
// FailUI: the run is lost. Revive for a reward video, or restart from level 1. It never closes
// itself: the play screen closes it when it revives or restarts the run.
#include <string>

#include "platform/engine/UIForm.h"

namespace numerge::screens {

class FailUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    std::string MainButton() const override { return "btn_restart"; }
    void OnOpen(void* userData) override;
    void OnReveal() override;

    void OnReviveClick();
    void OnRestartClick();

private:
    void SetButtonsInteractable(bool interactable);

    platform::Node* btn_restart = nullptr;
    platform::Node* btn_revive = nullptr;
    int m_loadingId = 0;
};

}  // namespace numerge::screens
