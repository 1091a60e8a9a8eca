#pragma once
// LoadingUI: shown while a reward video is fetched. Opened into "UIPop" without pausing the asking
// screen; shows a cached video at once, otherwise requests one, spins and waits for
// "RewardAdLoadSuccess" (show the video, close) or "RewardAdLoadFail" (close). The wait is bounded
// ("ads.loading_timeout", 10 s by default) and Escape cancels it; both end it as a failed load.
#include "platform/engine/Tween.h"
#include "platform/engine/UIForm.h"
#include "screens/FormListeners.h"

namespace numerge::screens {

class LoadingUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    bool HoldsEarlyInput() const override { return true; }
    void OnOpen(void* userData) override;
    void OnClose(bool isShutdown) override;

    // Escape gives up the wait.
    bool OnBackKey() override;

    void OnRewardAdLoadSuccess();
    void OnRewardAdLoadFail();
    // Stops waiting: the request out is dropped and the screen closes through "RewardAdLoadFail",
    // as on any failed load.
    void GiveUp();

    // How long the screen waits for a video: the setting "ads.loading_timeout" in seconds.
    static constexpr const char* kWaitSetting = "ads.loading_timeout";
    static constexpr double kDefaultWaitSeconds = 10;
    static double WaitSeconds();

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
