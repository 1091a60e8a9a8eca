/*
 * Turns event strings into calls on the ad SDK and brings the SDK's answers back to the game's
 * thread. Each request or show hands the SDK a new listener holding the shared queue, and an
 * engine updater drains that queue through the live bridge. The ready and loading flags decide
 * whether a show or a reward request goes out, and reward requests are numbered so that late
 * answers can be told apart. The single bridge is made on first use and dropped on a process
 * reset.
 */
#include "screens/AdBridge.h"

#include "platform/engine/Engine.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"
#include "screens/RewardAdListeners.h"

namespace numerge::screens {

namespace {

std::unique_ptr<AdBridge>& Slot() {
    static std::unique_ptr<AdBridge> bridge;
    return bridge;
}

// Serials start at 1, so 0 in s_liveSerial can mean that no bridge is alive.
uint64_t s_nextSerial = 1;
uint64_t s_liveSerial = 0;

}  // namespace

AdBridge& AdBridge::I() {
    auto& slot = Slot();
    if (!slot) {
        // The constructor runs while the slot is still empty, so it must not call I(), which would
        // build another bridge.
        slot.reset(new AdBridge());
        // A new process has no bridge, no flags and no queued callbacks.
        platform::ProcessReset::Register([] { Slot().reset(); });
    }
    return *slot;
}

AdBridge::AdBridge() : m_queue(std::make_shared<MainThreadQueue>()), m_serial(s_nextSerial++) {
    s_liveSerial = m_serial;
    // SDK callbacks reach the game here, once a frame. The updater acts only for the bridge it was
    // made for, so one left behind by a reset bridge does nothing.
    uint64_t serial = m_serial;
    // Captures the serial and not `this`, because the updater may outlive the bridge. After a
    // reset, bridge 2 is live and the updater of bridge 1 compares 2 with 1 and leaves the queue
    // alone.
    platform::Engine::AddUpdater(platform::UpdatePhase::Procedure, [serial](float, float) {
        if (s_liveSerial == serial && Slot()) Slot()->DrainCallbacks();
    });
}

AdBridge::~AdBridge() {
    // Clears the mark only if it is still this bridge's own, so a newer bridge keeps its updater
    // working.
    if (s_liveSerial == m_serial) s_liveSerial = 0;
}

size_t AdBridge::DrainCallbacks() {
    return m_queue->Drain();
}

void AdBridge::Call(const std::string& eventName) {
    if (eventName == "reward_express_h") {
        RequestRewardVideo();
    } else if (eventName == "reward_show") {
        ShowRewardVideo();
    } else if (eventName == "banner_load_show" || eventName == "interstitialFull_load" ||
               eventName == "interstitialFull_show") {
        // Only the exact text "false" switches these three events off. The reward events are
        // handled above and do not look at this setting.
        if (platform::Config::GetString("ads.shown", "true") == "false") {
            platform::Log::Info("ad bridge: advertising is switched off; '" + eventName + "' shows nothing");
        } else if (eventName == "banner_load_show") {
            RequestBanner();
        } else if (eventName == "interstitialFull_load") {
            RequestInterstitial();
        } else {
            ShowInterstitial();
        }
    } else {
        platform::Log::Warning("ad bridge: unknown event '" + eventName + "'");
    }
}

platform::AdSlot AdBridge::RewardSlot() {
    using platform::Config;
    // Built from Config for each request, so a changed setting counts from the next request on;
    // the second arguments apply when a setting is absent.
    platform::AdSlot slot;
    slot.codeId = Config::GetString("ads.reward.code_id", "512034101");
    slot.imageWidth = Config::GetInt("ads.reward.width", 1080);
    slot.imageHeight = Config::GetInt("ads.reward.height", 1920);
    slot.rewardName = Config::GetString("ads.reward.name", "金币");
    slot.rewardAmount = Config::GetInt("ads.reward.amount", 3);
    slot.userId = Config::GetString("ads.reward.user_id", "user123");
    slot.mediaExtra = Config::GetString("ads.reward.media_extra", "media_extra");
    slot.expressAd = true;
    return slot;
}

platform::AdSlot AdBridge::BannerSlot() {
    using platform::Config;
    platform::AdSlot slot;
    slot.codeId = Config::GetString("ads.banner.code_id", "512034102");
    slot.imageWidth = Config::GetInt("ads.banner.width", 320);
    slot.imageHeight = Config::GetInt("ads.banner.height", 150);
    return slot;
}

platform::AdSlot AdBridge::InterstitialSlot() {
    using platform::Config;
    platform::AdSlot slot;
    slot.codeId = Config::GetString("ads.interstitial.code_id", "512034103");
    slot.imageWidth = Config::GetInt("ads.interstitial.width", 414);
    slot.imageHeight = Config::GetInt("ads.interstitial.height", 300);
    slot.muted = false;
    return slot;
}

void AdBridge::RequestRewardVideo() {
    if (m_rewardLoading) {
        // The answer to the request already out reaches whoever waits for it now.
        platform::Log::Info("ad bridge: a reward video is already loading");
        return;
    }
    m_rewardLoading = true;
    // Raised before the listener is made, so the listener carries this request's own number. The
    // first request is number 1, as 0 passes IsCurrentRewardRequest whatever the current number
    // is.
    ++m_rewardRequest;
    platform::AdSdk::Instance().LoadRewardVideoAd(
        RewardSlot(), std::make_shared<RewardAdLoadListener>(m_queue, m_rewardRequest));
}

void AdBridge::AbandonRewardRequest() {
    if (!m_rewardLoading) return;
    m_rewardLoading = false;
    // If request 1 is out, the number becomes 2 and the next request is sent as 3, so an answer
    // marked 1 no longer matches.
    ++m_rewardRequest;  // the request out is now stale
}

void AdBridge::ShowRewardVideo() {
    // The flag records what the listeners reported, while the SDK knows whether the video can
    // still be played; both must agree.
    if (m_rewardReady && platform::AdSdk::Instance().IsRewardVideoReady()) {
        // Cleared before the SDK is called, so one loaded video is shown once and a second
        // reward_show needs a new load.
        m_rewardReady = false;
        platform::AdSdk::Instance().ShowRewardVideoAd(std::make_shared<RewardAdPlayListener>(m_queue));
        return;
    }
    platform::Log::Info("ad bridge: reward_show with no reward video ready");
    // A flag the SDK no longer backs (an expired video) would refuse every later request.
    m_rewardReady = false;
}

void AdBridge::RequestBanner() {
    platform::AdSdk::Instance().LoadBannerAd(BannerSlot(), std::make_shared<BannerAdListenerImpl>(m_queue));
}

void AdBridge::RequestInterstitial() {
    platform::AdSdk::Instance().LoadFullScreenInterstitialAd(
        InterstitialSlot(), std::make_shared<InterstitialAdListenerImpl>(m_queue));
}

void AdBridge::ShowInterstitial() {
    // Without a loaded interstitial this only logs; it does not start a load, which takes a
    // separate interstitialFull_load event.
    if (m_interstitialReady && platform::AdSdk::Instance().IsInterstitialReady()) {
        platform::AdSdk::Instance().ShowFullScreenInterstitialAd(
            std::make_shared<InterstitialAdListenerImpl>(m_queue));
        return;
    }
    platform::Log::Info("ad bridge: interstitialFull_show with no interstitial ready");
}

}  // namespace numerge::screens
