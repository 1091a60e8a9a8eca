#pragma once
// The game's listeners of the ad SDK. Their SDK-facing methods may be called on any thread and only
// queue the callback; the Handle* methods run on the main thread and do the game's part: turn the
// callback into a message (Overview table) and keep the bridge's flags.
#include <memory>
#include <string>

#include "platform/ads/AdSdk.h"
#include "screens/MainThreadQueue.h"

namespace numerge::screens {

// Reward video loading.
class RewardAdLoadListener : public platform::RewardVideoLoadListener,
                             public std::enable_shared_from_this<RewardAdLoadListener> {
public:
    // `request` numbers the request the listener answers for (AdBridge::RewardRequest).
    explicit RewardAdLoadListener(std::weak_ptr<MainThreadQueue> queue, uint64_t request = 0)
        : m_queue(std::move(queue)), m_request(request) {}

    void OnError(int code, const std::string& message) override;
    void OnRewardVideoAdLoad() override;
    void OnRewardVideoCached() override;

    void HandleError(int code, const std::string& message);
    void HandleCached();

private:
    void Post(std::string what, std::function<void()> call);
    std::weak_ptr<MainThreadQueue> m_queue;
    uint64_t m_request = 0;
    bool m_answered = false;  // one answer per request: a repeated one is ignored
};

// A revive whose video was verified is granted when the video closes: the run is no longer failed
// and "Revive" goes to the play screen. Does nothing when no verified revive waits. The play
// listener runs it on the close, and the game at shutdown (a window closed over the video must not
// lose the revive the player watched for).
void GrantVerifiedRevive();

// Reward video playing: the grant by the purpose nowRewardAdType.
class RewardAdPlayListener : public platform::RewardVideoPlayListener,
                             public std::enable_shared_from_this<RewardAdPlayListener> {
public:
    explicit RewardAdPlayListener(std::weak_ptr<MainThreadQueue> queue) : m_queue(std::move(queue)) {}

    void OnAdShow() override;
    void OnAdShowFailed(int code, const std::string& message) override;
    void OnAdVideoBarClick() override;
    void OnAdClose() override;
    void OnVideoComplete() override;
    void OnVideoError(int code, const std::string& message) override;
    void OnRewardVerify(bool rewardVerify, const platform::RewardInfo& info) override;
    void OnSkippedVideo() override;
    void OnRenderFail(int code, const std::string& message) override;
    void OnWaterfallFillFail(const std::string& network, int code, const std::string& message) override;

    void HandleShown();
    void HandleFailed(const std::string& what, int code, const std::string& message);
    void HandleRewardVerify(bool rewardVerify, const platform::RewardInfo& info);
    void HandleClosed();

private:
    void Post(std::string what, std::function<void()> call);
    std::weak_ptr<MainThreadQueue> m_queue;
    // One show grants at most once and closes once, whatever the SDK repeats.
    bool m_verified = false;
    bool m_closed = false;
    bool m_skipped = false;  // the player closed the video before its end
};

// Banner: diagnostics only (the SDK shows and hides it).
class BannerAdListenerImpl : public platform::BannerAdListener,
                             public std::enable_shared_from_this<BannerAdListenerImpl> {
public:
    explicit BannerAdListenerImpl(std::weak_ptr<MainThreadQueue> queue) : m_queue(std::move(queue)) {}
    void OnError(int code, const std::string& message) override;
    void OnAdShow() override;
    void OnAdClose() override;

private:
    std::weak_ptr<MainThreadQueue> m_queue;
};

// Full-screen interstitial: shown as soon as it has loaded.
class InterstitialAdListenerImpl : public platform::InterstitialAdListener,
                                   public std::enable_shared_from_this<InterstitialAdListenerImpl> {
public:
    explicit InterstitialAdListenerImpl(std::weak_ptr<MainThreadQueue> queue) : m_queue(std::move(queue)) {}
    void OnError(int code, const std::string& message) override;
    void OnFullScreenAdLoad() override;
    void OnAdShow() override;
    void OnAdShowFailed(int code, const std::string& message) override;
    void OnAdClose() override;

    void HandleLoaded();

private:
    void Post(std::string what, std::function<void()> call);
    std::weak_ptr<MainThreadQueue> m_queue;
};

}  // namespace numerge::screens
