#pragma once
// The ad bridge: the one object that performs an advertising operation named by an event string.
//   "reward_express_h"      request a reward video (callbacks to a new load listener)
//   "reward_show"           show the loaded reward video with a new play listener
//   "banner_load_show"      request a banner; the SDK shows it once loaded
//   "interstitialFull_load" request a full-screen interstitial, shown once loaded
//   "interstitialFull_show" show the loaded interstitial
// Request parameters are Config settings ("ads.reward.code_id", "ads.reward.width", ...; see the
// .cpp). SDK callbacks are queued and run on the main thread, each frame, in the order reported.
#include <memory>
#include <string>

#include "platform/ads/AdSdk.h"
#include "screens/MainThreadQueue.h"

namespace numerge::screens {

class AdBridge {
public:
    static AdBridge& I();
    ~AdBridge();
    AdBridge(const AdBridge&) = delete;
    AdBridge& operator=(const AdBridge&) = delete;

    // Performs the operation of the event; an unknown name only writes a log line.
    void Call(const std::string& eventName);

    // A reward video has been cached and not yet shown.
    bool RewardReady() const { return m_rewardReady; }
    void SetRewardReady(bool ready) { m_rewardReady = ready; }
    // A reward video request is waiting for its answer (a second request is not sent meanwhile).
    bool RewardLoading() const { return m_rewardLoading; }
    void SetRewardLoading(bool loading) { m_rewardLoading = loading; }
    // Stops waiting for the reward video request that is out (the loading screen gave up): its late
    // answer, if any, reaches nobody, and the next ask sends a new request.
    void AbandonRewardRequest();
    // The number of the last reward video request sent; an answer for an older one is stale.
    uint64_t RewardRequest() const { return m_rewardRequest; }
    bool IsCurrentRewardRequest(uint64_t request) const { return request == 0 || request == m_rewardRequest; }
    bool InterstitialReady() const { return m_interstitialReady; }
    void SetInterstitialReady(bool ready) { m_interstitialReady = ready; }

    // Where listeners post their callbacks; shared so a listener never outlives it unsafely.
    const std::shared_ptr<MainThreadQueue>& Queue() const { return m_queue; }
    // Runs the queued callbacks (the frame loop does it; tests may call it too).
    size_t DrainCallbacks();

    // The request parameters from Config.
    static platform::AdSlot RewardSlot();
    static platform::AdSlot BannerSlot();
    static platform::AdSlot InterstitialSlot();

private:
    AdBridge();
    void RequestRewardVideo();
    void ShowRewardVideo();
    void RequestBanner();
    void RequestInterstitial();
    void ShowInterstitial();

    std::shared_ptr<MainThreadQueue> m_queue;
    bool m_rewardReady = false;
    bool m_rewardLoading = false;
    uint64_t m_rewardRequest = 0;
    bool m_interstitialReady = false;
    uint64_t m_serial = 0;
};

}  // namespace numerge::screens
