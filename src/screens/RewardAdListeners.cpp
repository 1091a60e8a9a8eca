/*
 * Carries ad SDK callbacks over to the main thread and turns them into bridge flags, toasts and
 * messages. The SDK-facing methods post labelled closures to the queue; those that need the
 * listener capture shared_from_this, so it lives until they have run. A load ends in HandleError
 * or HandleCached, whichever comes first; a showing goes through HandleShown, HandleRewardVerify
 * and HandleClosed, or HandleFailed. A revive takes two steps, marked at verification and handed
 * out by GrantVerifiedRevive, while the other purposes are broadcast at once. Banner callbacks are
 * only logged, and a loaded interstitial is shown straight away.
 */
#include "screens/RewardAdListeners.h"

#include "core/GlobalCtr.h"
#include "platform/services/Log.h"
#include "screens/AdBridge.h"
#include "screens/GameRecord.h"
#include "screens/Toast.h"
#include "util/Messenger.h"

namespace numerge::screens {

namespace {

// The weak pointer keeps listeners from prolonging the queue's life; lock holds the queue just for
// the Post, should its owner drop it on another thread meanwhile.
void PostTo(const std::weak_ptr<MainThreadQueue>& queue, std::string what, std::function<void()> call) {
    // A queue that is gone belongs to a game that was reset: its callbacks have nowhere to go.
    if (auto q = queue.lock()) q->Post(std::move(what), std::move(call));
}

std::string Describe(int code, const std::string& message) {
    return "code " + std::to_string(code) + ": " + message;
}

}  // namespace

// ---- load listener ----

void RewardAdLoadListener::Post(std::string what, std::function<void()> call) {
    PostTo(m_queue, std::move(what), std::move(call));
}

void RewardAdLoadListener::OnError(int code, const std::string& message) {
    // shared_from_this needs a listener owned by a shared_ptr and throws bad_weak_ptr otherwise.
    // The message is captured by copy, because the closure runs after this call may have returned.
    Post("reward load error",
         [self = shared_from_this(), code, message] { self->HandleError(code, message); });
}

// Logged only: the wait ends at the cached callback, not here.
void RewardAdLoadListener::OnRewardVideoAdLoad() {
    Post("reward loaded", [] { platform::Log::Info("reward video loaded"); });
}

void RewardAdLoadListener::OnRewardVideoCached() {
    Post("reward cached", [self = shared_from_this()] { self->HandleCached(); });
}

namespace {
// The loading screen waits for the answer, unless it has gone meanwhile (given up, or closed with
// the screen that asked): a failure then is nobody's to hear and no error of the game's.
void TellAWaitingLoadingScreen() {
    if (util::MessengerInternal::ListenerCount("RewardAdLoadFail") > 0)
        util::Messenger<>::Broadcast("RewardAdLoadFail");
    else
        platform::Log::Info("reward video: no loading screen waits for the failure");
}
}  // namespace

void RewardAdLoadListener::HandleError(int code, const std::string& message) {
    if (m_answered) {
        platform::Log::Warning("reward video load answered twice; ignored (" + Describe(code, message) + ")");
        return;
    }
    // Set before the request check, so that an answer to an abandoned request counts as well and
    // its repeat only warns.
    m_answered = true;
    if (!AdBridge::I().IsCurrentRewardRequest(m_request)) {
        platform::Log::Info("reward video failed to load after the wait for it was given up (" +
                            Describe(code, message) + ")");
        return;
    }
    platform::Log::Info("reward video failed to load (" + Describe(code, message) + ")");
    // Cleared before the message, so a listener that asks for a video again finds no load under
    // way.
    AdBridge::I().SetRewardLoading(false);
    TellAWaitingLoadingScreen();
}

void RewardAdLoadListener::HandleCached() {
    if (m_answered) {
        platform::Log::Warning("reward video load answered twice; ignored (cached)");
        return;
    }
    m_answered = true;
    auto& bridge = AdBridge::I();
    if (!bridge.IsCurrentRewardRequest(m_request)) {
        // Nobody waits for it any more; the video is kept for the next ask.
        platform::Log::Info("reward video cached after the wait for it was given up");
        // The loading flag is left alone here, since it may belong to a newer request.
        bridge.SetRewardReady(true);
        return;
    }
    bridge.SetRewardLoading(false);
    // Ready is set before the broadcast, since the loading screen answers RewardAdLoadSuccess with
    // reward_show.
    bridge.SetRewardReady(true);
    if (util::MessengerInternal::ListenerCount("RewardAdLoadSuccess") == 0) {
        platform::Log::Info("reward video cached with no loading screen waiting; kept for the next ask");
        return;
    }
    util::Messenger<>::Broadcast("RewardAdLoadSuccess");
}

// ---- play listener ----

void RewardAdPlayListener::Post(std::string what, std::function<void()> call) {
    PostTo(m_queue, std::move(what), std::move(call));
}

void RewardAdPlayListener::OnAdShow() {
    Post("reward shown", [self = shared_from_this()] { self->HandleShown(); });
}

void RewardAdPlayListener::OnAdShowFailed(int code, const std::string& message) {
    Post("reward show failed",
         [self = shared_from_this(), code, message] { self->HandleFailed("show failed", code, message); });
}

void RewardAdPlayListener::OnAdVideoBarClick() {
    Post("reward bar click", [] { platform::Log::Info("reward video: bar clicked"); });
}

void RewardAdPlayListener::OnAdClose() {
    Post("reward closed", [self = shared_from_this()] { self->HandleClosed(); });
}

void RewardAdPlayListener::OnVideoComplete() {
    Post("reward video complete", [] { platform::Log::Info("reward video: complete"); });
}

void RewardAdPlayListener::OnVideoError(int code, const std::string& message) {
    Post("reward video error",
         [self = shared_from_this(), code, message] { self->HandleFailed("video error", code, message); });
}

void RewardAdPlayListener::OnRewardVerify(bool rewardVerify, const platform::RewardInfo& info) {
    Post("reward verify",
         [self = shared_from_this(), rewardVerify, info] { self->HandleRewardVerify(rewardVerify, info); });
}

void RewardAdPlayListener::OnSkippedVideo() {
    Post("reward skipped", [self = shared_from_this()] {
        // Set inside the closure, on the main thread, so m_skipped needs no lock.
        // HandleRewardVerify reads it, so the skip has to be queued before the verification to
        // select the "closed early" toast.
        self->m_skipped = true;
        platform::Log::Info("reward video: skipped");
    });
}

void RewardAdPlayListener::OnRenderFail(int code, const std::string& message) {
    Post("reward render fail", [code, message] {
        platform::Log::Info("reward video: render failed (" + Describe(code, message) + ")");
    });
}

void RewardAdPlayListener::OnWaterfallFillFail(const std::string& network, int code,
                                               const std::string& message) {
    Post("reward fill fail", [network, code, message] {
        platform::Log::Info("reward video: no fill from " + network + " (" + Describe(code, message) + ")");
    });
}

void RewardAdPlayListener::HandleShown() {
    // A shown video is spent; with the flag cleared, the next loading screen requests a new one.
    AdBridge::I().SetRewardReady(false);
    platform::Log::Info("reward video: shown");
}

// Shared by show failures and playback errors; `what` only tells them apart in the log.
void RewardAdPlayListener::HandleFailed(const std::string& what, int code, const std::string& message) {
    platform::Log::Info("reward video: " + what + " (" + Describe(code, message) + ")");
    ShowToast("Toast.VideoFailed");
    TellAWaitingLoadingScreen();
}

// A refusal grants nothing and leaves m_verified unset, so a later positive report for the same
// showing can still grant. A positive report is granted by the value nowRewardAdType has when this
// runs, not the one it had when the video was asked for.
void RewardAdPlayListener::HandleRewardVerify(bool rewardVerify, const platform::RewardInfo& info) {
    if (!rewardVerify) {
        if (m_skipped) {
            platform::Log::Info("reward video: closed before its end; no reward");
            ShowToast("Toast.VideoClosedEarly");
        } else {
            platform::Log::Info("reward video: reward not verified");
            ShowToast("Toast.NoReward");
        }
        TellAWaitingLoadingScreen();
        return;
    }
    if (m_verified) {
        platform::Log::Warning("reward video: reward reported twice for one showing; granted once");
        return;
    }
    m_verified = true;
    platform::Log::Info("reward video: reward verified (" + info.rewardName + " x" +
                        std::to_string(info.rewardAmount) + ")");
    auto& ctr = core::GlobalCtr::I();
    switch (ctr.nowRewardAdType) {
        case core::RewardAdEnum::Revive:
            ctr.SetReviveRewardSucess(true);  // granted when the video closes
            break;
        case core::RewardAdEnum::Reward:
            util::Messenger<>::Broadcast("Reward");
            break;
        // Every purpose other than Revive and Reward ends here.
        default:
            util::Messenger<>::Broadcast("BuyAdSuccess");
            break;
    }
}

// A revive is granted here only if its verification ran earlier; the queue keeps the order in
// which the callbacks were posted.
void RewardAdPlayListener::HandleClosed() {
    if (m_closed) {
        platform::Log::Warning("reward video: closed twice; ignored");
        return;
    }
    m_closed = true;
    AdBridge::I().SetRewardReady(false);
    GrantVerifiedRevive();
}

// The mark is used up by the grant, so a second call, at shutdown after the close, does nothing.
void GrantVerifiedRevive() {
    auto& ctr = core::GlobalCtr::I();
    if (!ctr.ReviveRewardSucess()) return;
    // The fail mark goes before the message, so that listeners of "Revive" find a run that is no
    // longer failed.
    GameRecord().SetIsFail(false);
    // Cleared before the message: should nobody be listening, a later video must not revive.
    ctr.SetReviveRewardSucess(false);
    util::Messenger<>::Broadcast("Revive");
}

// ---- banner ----

void BannerAdListenerImpl::OnError(int code, const std::string& message) {
    // Captures values only, not the listener, so the line is logged even if the listener has gone
    // by then.
    PostTo(m_queue, "banner error",
           [code, message] { platform::Log::Info("banner: failed (" + Describe(code, message) + ")"); });
}

void BannerAdListenerImpl::OnAdShow() {
    PostTo(m_queue, "banner shown", [] { platform::Log::Info("banner: shown"); });
}

void BannerAdListenerImpl::OnAdClose() {
    PostTo(m_queue, "banner closed", [] { platform::Log::Info("banner: closed"); });
}

// ---- interstitial ----

void InterstitialAdListenerImpl::Post(std::string what, std::function<void()> call) {
    PostTo(m_queue, std::move(what), std::move(call));
}

void InterstitialAdListenerImpl::OnError(int code, const std::string& message) {
    Post("interstitial error", [code, message] {
        platform::Log::Info("interstitial: failed to load (" + Describe(code, message) + ")");
    });
}

void InterstitialAdListenerImpl::OnFullScreenAdLoad() {
    Post("interstitial loaded", [self = shared_from_this()] { self->HandleLoaded(); });
}

void InterstitialAdListenerImpl::OnAdShow() {
    Post("interstitial shown", [] { platform::Log::Info("interstitial: shown"); });
}

void InterstitialAdListenerImpl::OnAdShowFailed(int code, const std::string& message) {
    Post("interstitial show failed", [code, message] {
        platform::Log::Info("interstitial: show failed (" + Describe(code, message) + ")");
    });
}

void InterstitialAdListenerImpl::OnAdClose() {
    Post("interstitial closed", [] { platform::Log::Info("interstitial: closed"); });
}

void InterstitialAdListenerImpl::HandleLoaded() {
    auto& bridge = AdBridge::I();
    // Ready is set first, so the bridge already has the flag when it handles the show call.
    bridge.SetInterstitialReady(true);
    bridge.Call("interstitialFull_show");
}

}  // namespace numerge::screens
