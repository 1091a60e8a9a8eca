#pragma once
// FailUI: the run is lost. Revive for a reward video, or restart from level 1 (a restart that throws
// away a level above the first asks first, as the play screen's own restart does). It never closes
// itself: the play screen closes it when it revives or restarts the run.
#include <string>

#include "platform/engine/UIForm.h"

namespace numerge::screens {

class FailUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    // The ring starts on the revive offer, or on nothing while it cannot be had: a Return meant for
    // the board must never throw the run away.
    std::string MainButton() const override { return "btn_revive"; }
    bool FocusOnlyMainButton() const override { return true; }
    bool HoldsEarlyInput() const override { return true; }
    void OnOpen(void* userData) override;
    void OnReveal() override;
    void OnLanguageChanged() override;  // the score line

    void OnReviveClick();
    void OnRestartClick();

private:
    void SetButtonsInteractable(bool interactable);

    platform::Node* btn_restart = nullptr;
    platform::Node* btn_revive = nullptr;
    int m_loadingId = 0;
};

}  // namespace numerge::screens
