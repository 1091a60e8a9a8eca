/*
 * Bridges the gap between asking for a reward video and its answer. OnOpen either hands over a
 * ready video and closes, or sends the request and then starts the spinner, the two listeners and
 * the timeout. The timeout and the back key both go through GiveUp, which reaches
 * OnRewardAdLoadFail by message. OnClose undoes the spinner, the timer and the listeners.
 */
#include "screens/LoadingUIForm.h"

#include <cmath>
#include <string>

#include "platform/engine/Scheduler.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"
#include "screens/AdBridge.h"
#include "screens/Toast.h"
#include "util/Messenger.h"

namespace numerge::screens {

void LoadingUIForm::OnInit(void* userData) {
    (void)userData;
    img_load = Find("img_load");
}

void LoadingUIForm::OnOpen(void* userData) {
    (void)userData;
    auto& bridge = AdBridge::I();
    if (bridge.RewardReady()) {
        bridge.Call("reward_show");
        Close();
        return;
    }
    bridge.Call("reward_express_h");
    img_load->SetRotation(0);
    // One full turn takes 0.2 s, five a second; the loop count of -1 repeats it without end, so
    // OnClose has to kill it.
    m_spin = platform::DoRotate(img_load, 360, 0.2f)->SetEase(platform::Ease::Linear)->SetLoops(-1);
    m_listeners.Add("RewardAdLoadSuccess", util::Action<>::Bind(this, &LoadingUIForm::OnRewardAdLoadSuccess));
    m_listeners.Add("RewardAdLoadFail", util::Action<>::Bind(this, &LoadingUIForm::OnRewardAdLoadFail));
    // A network that never answers must not keep the player here for good.
    platform::Scheduler::Invoke(*this, "GiveUp", static_cast<float>(WaitSeconds()), [this] {
        platform::Log::Info("loading screen: no reward video after " + std::to_string(WaitSeconds()) +
                            " s; given up");
        GiveUp();
    });
}

double LoadingUIForm::WaitSeconds() {
    double seconds = platform::Config::GetDouble(kWaitSetting, kDefaultWaitSeconds);
    // NaN needs the isfinite test, because NaN <= 0 is false. A setting of 2.5 is used as it
    // stands, while 0 or -3 gives 10.
    if (!std::isfinite(seconds) || seconds <= 0) {
        platform::Log::Warning(std::string(kWaitSetting) + ": must be a number of seconds > 0; using " +
                               std::to_string(kDefaultWaitSeconds));
        return kDefaultWaitSeconds;
    }
    return seconds;
}

void LoadingUIForm::GiveUp() {
    // A form already closed must not drop a request or report a failure.
    if (!IsOpen(SerialId())) return;
    // The request out is dropped, and the wait ends as any failed load does.
    AdBridge::I().AbandonRewardRequest();
    util::Messenger<>::Broadcast("RewardAdLoadFail");
}

bool LoadingUIForm::OnBackKey() {
    GiveUp();
    return true;
}

void LoadingUIForm::OnClose(bool isShutdown) {
    (void)isShutdown;
    platform::Scheduler::CancelInvoke(*this, "GiveUp");
    // Empty when OnOpen closed at once with a ready video.
    if (m_spin) {
        m_spin->Kill();
        m_spin.reset();
    }
    m_listeners.RemoveAll();
}

void LoadingUIForm::OnRewardAdLoadSuccess() {
    AdBridge::I().Call("reward_show");
    Close();
}

void LoadingUIForm::OnRewardAdLoadFail() {
    Close();
    ShowToast("Toast.VideoUnavailable");
}

int LoadingUIForm::Open() {
    return platform::UIManager::OpenUIForm("LoadingUI", "UIPop", false);
}

bool LoadingUIForm::IsOpen(int serialId) {
    return serialId > 0 && platform::UIManager::HasUIForm(serialId);
}

}  // namespace numerge::screens
