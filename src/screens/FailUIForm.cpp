#include "screens/FailUIForm.h"

#include "core/GlobalCtr.h"
#include "core/Texts.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Log.h"
#include "screens/GameRecord.h"
#include "screens/LoadingUIForm.h"
#include "screens/ResultLines.h"
#include "util/Messenger.h"

namespace numerge::screens {

void FailUIForm::OnInit(void* userData) {
    (void)userData;
    btn_restart = Find("btn_restart");
    btn_revive = Find("btn_revive");
    Bind("btn_revive", "OnReviveClick", [this] { OnReviveClick(); });
    Bind("btn_restart", "OnRestartClick", [this] { OnRestartClick(); });
}

void FailUIForm::OnOpen(void* userData) {
    (void)userData;
    SetButtonsInteractable(true);
    GameRecord().SetIsFail(true);
    OnLanguageChanged();
}

void FailUIForm::OnLanguageChanged() {
    core::GlobalMgr& record = GameRecord();
    // Why the run ended: the level's clock ran out short of the goal, or the queue did.
    Find("txt_reason")
        ->SetText(core::Localized(record.Timer() <= 0 ? "Fail.Reason.Time" : "Fail.Reason.Queue"));
    Find("txt_result")
        ->SetText(core::Localized("Fail.Final", {std::to_string(record.Score()),
                                                 std::to_string(core::GlobalCtr::I().GolaScore())}));
    Find("txt_finalScore")
        ->SetText(platform::UIManager::Localize("Result.Best") + ": " + std::to_string(record.TopScore()));
    ShowNewBest(*this);
}

void FailUIForm::OnReveal() {
    SetButtonsInteractable(true);
}

void FailUIForm::OnReviveClick() {
    if (LoadingUIForm::IsOpen(m_loadingId)) {
        platform::Log::Info("fail: a reward video is already being fetched");
        return;
    }
    SetButtonsInteractable(false);
    core::GlobalCtr::I().nowRewardAdType = core::RewardAdEnum::Revive;
    m_loadingId = LoadingUIForm::Open();
    // A cached video is shown at once and the loading screen closes before it ever covered this
    // dialog, so no reveal follows: the buttons must come back now, as they do when the loading
    // screen closes after a fetch. Otherwise a video closed early leaves the player stuck here.
    if (!LoadingUIForm::IsOpen(m_loadingId)) OnReveal();
}

void FailUIForm::OnRestartClick() {
    if (GameRecord().Level() > 1) {
        // The question goes over this dialog; its answer restarts the run or comes back here.
        if (!platform::UIManager::GetUIForm("RestartSureUI"))
            platform::UIManager::OpenUIForm("RestartSureUI", "UIPop", false);
        return;
    }
    GameRecord().SetIsFail(false);
    util::Messenger<>::Broadcast("Restart");
}

void FailUIForm::SetButtonsInteractable(bool interactable) {
    btn_restart->SetInteractable(interactable);
    btn_revive->SetInteractable(interactable);
}

}  // namespace numerge::screens
