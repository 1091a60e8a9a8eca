#include "screens/LoadingUIForm.h"

#include "screens/AdBridge.h"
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
    m_spin = platform::DoRotate(img_load, 360, 0.2f)->SetEase(platform::Ease::Linear)->SetLoops(-1);
    m_listeners.Add("RewardAdLoadSuccess", util::Action<>::Bind(this, &LoadingUIForm::OnRewardAdLoadSuccess));
    m_listeners.Add("RewardAdLoadFail", util::Action<>::Bind(this, &LoadingUIForm::OnRewardAdLoadFail));
}

void LoadingUIForm::OnClose(bool isShutdown) {
    (void)isShutdown;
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
}

int LoadingUIForm::Open() {
    return platform::UIManager::OpenUIForm("LoadingUI", "UIPop", false);
}

bool LoadingUIForm::IsOpen(int serialId) {
    return serialId > 0 && platform::UIManager::HasUIForm(serialId);
}

}  // namespace numerge::screens
