#pragma once
// LoadingUI: shown while a reward video is fetched. Opened into "UIPop" without pausing the asking
// screen; shows a cached video at once, otherwise requests one, spins and waits for
// "RewardAdLoadSuccess" (show the video, close) or "RewardAdLoadFail" (close).
#include "platform/Tween.h"
#include "platform/UIForm.h"
#include "screens/FormListeners.h"

namespace numerge::screens {

class LoadingUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    void OnOpen(void* userData) override;
    void OnClose(bool isShutdown) override;

    void OnRewardAdLoadSuccess();
    void OnRewardAdLoadFail();

    // Opens the loading screen for the asking screen; returns its serial id.
    static int Open();
    // True while the loading screen of that id is open (a second press waits for it).
    static bool IsOpen(int serialId);

private:
    platform::Node* img_load = nullptr;
    platform::TweenPtr m_spin;
    FormListeners m_listeners;
};

}  // namespace numerge::screens
