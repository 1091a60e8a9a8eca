#include "screens/RestartSureUIForm.h"

#include "core/GlobalCtr.h"
#include "screens/AdBridge.h"
#include "screens/GameRecord.h"
#include "util/Messenger.h"

namespace numerge::screens {

void RestartSureUIForm::OnInit(void* userData) {
    (void)userData;
    Bind("btn_sure", "OnSureClick", [this] { OnSureClick(); });
    Bind("btn_cancel", "OnCancelClick", [this] { OnCancelClick(); });
}

void RestartSureUIForm::OnOpen(void* userData) {
    (void)userData;
}

// No full-screen ad over a question that waits for its answer: it may come once it is answered.
void RestartSureUIForm::AfterTheAnswer() {
    auto& ctr = core::GlobalCtr::I();
    if (ctr.AdTimer < 0) {
        ctr.AdTimer = 60;
        AdBridge::I().Call("interstitialFull_load");
    }
}

void RestartSureUIForm::OnSureClick() {
    // Asked over the fail dialog, the lost run is given up here.
    GameRecord().SetIsFail(false);
    util::Messenger<>::Broadcast("Restart");
    Close();
    AfterTheAnswer();
}

void RestartSureUIForm::OnCancelClick() {
    Close();
    AfterTheAnswer();
}

bool RestartSureUIForm::OnBackKey() {
    OnCancelClick();
    return true;
}

}  // namespace numerge::screens
