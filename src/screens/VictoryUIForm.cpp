/*
 * Settles a won level and offers a reward before the next one. OnOpen writes the new level and the
 * remaining score to the game record at once, so each opening settles one level, whichever button
 * follows. The reward button opens the loading form, and the "Reward" message adds the amount. The
 * shop may change the score meanwhile, so OnReveal reads it from the record again.
 */
#include "screens/VictoryUIForm.h"

#include <algorithm>
#include <string>

#include "core/GlobalCtr.h"
#include "core/StoredRange.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Log.h"
#include "screens/AdBridge.h"
#include "screens/GameRecord.h"
#include "screens/LoadingUIForm.h"
#include "screens/ResultLines.h"
#include "screens/ScoreMath.h"
#include "util/Messenger.h"

namespace numerge::screens {

namespace {
// Digits the amount's box shows in full; longer amounts are shortened (K, M, B).
constexpr size_t kRewardDigits = 6;
}  // namespace

void VictoryUIForm::OnInit(void* userData) {
    (void)userData;
    txt_score = Find("txt_score");
    txt_gola = Find("txt_gola");
    txt_residue = Find("txt_residue");
    txt_rewardScore = Find("txt_rewardScore");
    btn_reward = Find("btn_reward");
    btn_shop = Find("btn_shop");
    btn_continue = Find("btn_continue");
    Bind("btn_reward", "OnRewardClick", [this] { OnRewardClick(); });
    Bind("btn_shop", "OnShopClick", [this] { OnShopClick(); });
    Bind("btn_continue", "OnContinueClick", [this] { OnContinueClick(); });
}

void VictoryUIForm::OnOpen(void* userData) {
    (void)userData;
    auto& ctr = core::GlobalCtr::I();
    auto& mgr = GameRecord();
    SetButtonsInteractable(true);
    int goal = ctr.GolaScore();
    // What exceeds the goal is carried into the next level: a score of 1250 against a goal of 1000
    // leaves 250. The goal is read before the level is raised below.
    int carried = mgr.Score() - goal;
    txt_score->SetText(std::to_string(mgr.Score()));
    OnLanguageChanged();
    txt_gola->SetText(std::to_string(goal));
    txt_residue->SetText(std::to_string(carried));
    // Capped before adding: at kMaxLevel the sum is kMaxLevel again, so the last level repeats.
    mgr.SetLevel(std::min(mgr.Level(), core::kMaxLevel - 1) + 1);  // the goal must fit
    mgr.SetScore(carried);
    // Uses the level just reached: winning level 2 moves to level 3, and the reward is 200 instead
    // of 100.
    m_rewardScore = PriceForLevel(mgr.Level());
    txt_rewardScore->SetText(AmountText(m_rewardScore, kRewardDigits));
    // Tests the raised level, so the first win that can bring this ad is that of level 2.
    if (mgr.Level() >= 3 && ctr.AdTimer < 0) {
        ctr.AdTimer = 60;
        AdBridge::I().Call("interstitialFull_load");
    }
    m_listeners.Add("Reward", util::Action<>::Bind(this, &VictoryUIForm::OnRewardStep));
}

void VictoryUIForm::OnLanguageChanged() {
    Find("txt_best")
        ->SetText(platform::UIManager::Localize("Result.Best") + ": " +
                  std::to_string(GameRecord().TopScore()));
    ShowNewBest(*this);
}

void VictoryUIForm::OnClose(bool isShutdown) {
    (void)isShutdown;
    m_listeners.RemoveAll();
}

// Also undoes the button lock of OnRewardClick when the loading form goes away without a reward.
void VictoryUIForm::OnReveal() {
    txt_residue->SetText(std::to_string(GameRecord().Score()));
    SetButtonsInteractable(true);
}

void VictoryUIForm::OnRewardClick() {
    if (LoadingUIForm::IsOpen(m_loadingId)) {
        platform::Log::Info("victory: a reward video is already being fetched");
        return;
    }
    // Locked while the video is fetched, so the player cannot continue and close this form, which
    // would remove the "Reward" listener.
    SetButtonsInteractable(false);
    core::GlobalCtr::I().nowRewardAdType = core::RewardAdEnum::Reward;
    m_loadingId = LoadingUIForm::Open();
    // A cached video closes the loading screen before it covered this dialog: no reveal follows.
    if (!LoadingUIForm::IsOpen(m_loadingId)) OnReveal();
}

void VictoryUIForm::OnShopClick() {
    platform::UIManager::OpenUIForm("ShopUI", "UIPop", true);
}

void VictoryUIForm::OnContinueClick() {
    platform::UIManager::OpenUIForm("TaskUI", "UIPop", true);
    Close();
}

// Each message adds the same amount, fixed at opening, so several videos add up. The sum is held
// at INT_MAX.
void VictoryUIForm::OnRewardStep() {
    SetButtonsInteractable(true);
    auto& mgr = GameRecord();
    mgr.SetScore(AddSaturated(mgr.Score(), m_rewardScore));
    txt_residue->SetText(std::to_string(mgr.Score()));
}

void VictoryUIForm::SetButtonsInteractable(bool interactable) {
    btn_reward->SetInteractable(interactable);
    btn_shop->SetInteractable(interactable);
    btn_continue->SetInteractable(interactable);
}

}  // namespace numerge::screens
