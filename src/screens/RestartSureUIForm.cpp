/*
 * Asks for confirmation of a restart and may request an interstitial as it opens. Confirming
 * broadcasts "Restart" and then closes, while cancelling only closes.
 */
#include "screens/RestartSureUIForm.h"

#include "core/GlobalCtr.h"
#include "screens/AdBridge.h"
#include "util/Messenger.h"

namespace numerge::screens {

void RestartSureUIForm::OnInit(void* userData) {
    (void)userData;
    Bind("btn_sure", "OnSureClick", [this] { OnSureClick(); });
    Bind("btn_cancel", "OnCancelClick", [this] { OnCancelClick(); });
}

void RestartSureUIForm::OnOpen(void* userData) {
    (void)userData;
    auto& ctr = core::GlobalCtr::I();
    // Only a negative timer allows a request. Setting it to 60 keeps a quick reopening from asking
    // again until it has dropped below zero.
    if (ctr.AdTimer < 0) {
        ctr.AdTimer = 60;
        AdBridge::I().Call("interstitialFull_load");
    }
}

void RestartSureUIForm::OnSureClick() {
    util::Messenger<>::Broadcast("Restart");
    Close();
}

void RestartSureUIForm::OnCancelClick() {
    Close();
}

bool RestartSureUIForm::OnBackKey() {
    OnCancelClick();
    return true;
}

}  // namespace numerge::screens
