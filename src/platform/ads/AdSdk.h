#pragma once
// The advertising SDK: reward videos, banners and full-screen interstitials.
//  - Requests are made on the main thread. Callbacks may arrive on another thread (the simulated
//    network delivers them from its worker), so listeners must not touch the game directly: the
//    game's side queues them onto the main thread.
//  - Listeners are held by the SDK until their ad is done; callbacks of one ad come in the order the
//    SDK reports them.
//  - The shipped implementation is a simulated network configured by Config:
//      "ads.mode"                fill | nofill | unverified              (default fill)
//      "ads.error"               none | load | show | video | render     (default none)
//      "ads.load_delay"          seconds from a request to its answer    (default 0.5)
//      "ads.show_delay"          seconds from a show to its first report (default 0.1)
//      "ads.video_seconds"       length of a reward video (its countdown)(default 5)
//      "ads.auto_close"          a watched video closes by itself        (default true)
//      "ads.interstitial_seconds" an interstitial closes by itself after (default 5; 0 = never)
//      "ads.banner_seconds"      a banner goes away after                (default 30; 0 = never)
//    A shown video or interstitial is an overlay form above every other form (group "UIAd") with a
//    countdown and a close button ("CloseAd"); closing a video before its countdown ends gives an
//    unverified reward. A video under way takes no key but Escape, which asks first ("CloseVideo",
//    "KeepWatching"). A banner is a strip at the bottom of the screen, above every form; it takes
//    the taps that land on it (the forms' layouts leave that strip free of buttons).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace numerge::platform {

class Node;

// What an ad request asks for.
struct AdSlot {
    std::string codeId;  // ad-unit id, nine decimal digits
    int imageWidth = 0;  // accepted image size
    int imageHeight = 0;
    std::string rewardName;  // reward videos only
    int rewardAmount = 0;
    std::string userId;
    std::string mediaExtra;
    bool expressAd = false;  // template rendering where the network offers it
    bool muted = false;
};

struct RewardInfo {
    std::string rewardName;
    int rewardAmount = 0;
};

class RewardVideoLoadListener {
public:
    virtual ~RewardVideoLoadListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnRewardVideoAdLoad() = 0;
    virtual void OnRewardVideoCached() = 0;
};

class RewardVideoPlayListener {
public:
    virtual ~RewardVideoPlayListener() = default;
    virtual void OnAdShow() = 0;
    virtual void OnAdShowFailed(int code, const std::string& message) = 0;
    virtual void OnAdVideoBarClick() = 0;
    virtual void OnAdClose() = 0;
    virtual void OnVideoComplete() = 0;
    virtual void OnVideoError(int code, const std::string& message) = 0;
    virtual void OnRewardVerify(bool rewardVerify, const RewardInfo& info) = 0;
    virtual void OnSkippedVideo() = 0;
    virtual void OnRenderFail(int code, const std::string& message) = 0;
    // One network of the mediation waterfall had nothing; another may still fill.
    virtual void OnWaterfallFillFail(const std::string& network, int code, const std::string& message) = 0;
};

class BannerAdListener {
public:
    virtual ~BannerAdListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnAdShow() = 0;
    virtual void OnAdClose() = 0;
};

class InterstitialAdListener {
public:
    virtual ~InterstitialAdListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnFullScreenAdLoad() = 0;
    virtual void OnAdShow() = 0;
    virtual void OnAdShowFailed(int code, const std::string& message) = 0;
    virtual void OnAdClose() = 0;
};

// Error codes the simulated network reports.
namespace AdError {
constexpr int NoFill = 20001;
constexpr int NetworkError = 40000;
constexpr int InvalidSlot = 40006;
constexpr int NotReady = 40010;
constexpr int AlreadyShowing = 40011;
constexpr int ShowFailed = 40020;
constexpr int VideoError = 40030;
constexpr int RenderFail = 40040;
}  // namespace AdError

class AdSdk {
public:
    virtual ~AdSdk() = default;

    // The installed SDK; the simulated network unless another was installed.
    static AdSdk& Instance();
    // Replaces the installed SDK (a test double, a real network). Main thread only.
    static void Install(std::unique_ptr<AdSdk> sdk);

    virtual void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<RewardVideoLoadListener> listener) = 0;
    virtual bool IsRewardVideoReady() const = 0;
    virtual void ShowRewardVideoAd(std::shared_ptr<RewardVideoPlayListener> listener) = 0;

    // Loads a banner and shows it once loaded; the listener may be null.
    virtual void LoadBannerAd(const AdSlot& slot, std::shared_ptr<BannerAdListener> listener) = 0;
    // Takes a shown banner off the screen at once (the player switched advertising off).
    virtual void HideBanner() {}

    virtual void LoadFullScreenInterstitialAd(const AdSlot& slot,
                                              std::shared_ptr<InterstitialAdListener> listener) = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowFullScreenInterstitialAd(std::shared_ptr<InterstitialAdListener> listener) = 0;
};

enum class AdKind { RewardVideo, Banner, Interstitial };

// The simulated network. Its timeline runs on the engine's real clock (so the headless clock drives
// it); callbacks are handed to a worker thread, and each frame waits until the worker has delivered
// what fell due, so runs are reproducible.
class SimulatedAdNetwork : public AdSdk {
public:
    SimulatedAdNetwork();
    ~SimulatedAdNetwork() override;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    // The simulated network in use, or null when another SDK is installed.
    static SimulatedAdNetwork* Active();

    void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<RewardVideoLoadListener> listener) override;
    bool IsRewardVideoReady() const override;
    void ShowRewardVideoAd(std::shared_ptr<RewardVideoPlayListener> listener) override;
    void LoadBannerAd(const AdSlot& slot, std::shared_ptr<BannerAdListener> listener) override;
    void HideBanner() override;
    void LoadFullScreenInterstitialAd(const AdSlot& slot,
                                      std::shared_ptr<InterstitialAdListener> listener) override;
    bool IsInterstitialReady() const override;
    void ShowFullScreenInterstitialAd(std::shared_ptr<InterstitialAdListener> listener) override;

    // What the player sees and does.
    bool IsShowing() const;  // a video or interstitial overlay is up
    bool IsShowing(AdKind kind) const;
    float SecondsLeft() const;     // of the shown video's countdown (0 when none)
    bool IsVideoUnderWay() const;  // a reward video is on screen and its countdown runs
    void CloseShownAd();           // the overlay's close button
    void ClickAdBar();             // the overlay's "learn more" button
    bool IsBannerShown() const;
    Node* BannerNode() const;  // the strip on screen, or null
    // The ad overlays on screen, bottom first: "banner", "interstitial", "video" with their nodes.
    std::vector<std::pair<std::string, const Node*>> OverlaysOnScreen() const;
    // The overlay form reports its closing; an ad still showing ends as closed by the player.
    void OnOverlayClosed(int formId);

    // Bookkeeping for tests and the command-line tool.
    int RequestCount(AdKind kind) const;
    const AdSlot& LastSlot(AdKind kind) const;
    size_t PendingEventCount() const;
    uint64_t DeliveredCallbackCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace numerge::platform
