// The simulated ad network: fill and no fill, delays, verified and unverified rewards, errors at each
// stage, the overlay with its countdown and close button, the banner strip, interstitials, and every
// callback delivered from the network's worker thread in the order it was reported.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/Boot.h"
#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"
#include "platform/headless/Harness.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"

namespace numerge::platform {
namespace {

// Notes every callback with the thread it came on.
struct Recorder {
    // Note runs on the network's worker while Take runs on the test's thread, so both lock before
    // they touch the list.
    std::mutex mutex;
    std::vector<std::string> events;
    // Take leaves this list alone, so it covers the callbacks of the whole test, not just those
    // since the last Take.
    std::vector<std::thread::id> threads;
    void Note(std::string e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex);
        auto out = std::move(events);
        // A moved-from vector has an unspecified content; clearing it makes the next batch start
        // empty.
        events.clear();
        return out;
    }
};

// Turns load callbacks into short texts, dropping the message and keeping the code. Like the other
// listeners here it holds the Recorder by reference, so the Recorder must outlive every listener
// given to the network.
struct LoadRec : RewardVideoLoadListener {
    explicit LoadRec(Recorder& r) : rec(r) {}
    void OnError(int code, const std::string&) override { rec.Note("load error " + std::to_string(code)); }
    void OnRewardVideoAdLoad() override { rec.Note("loaded"); }
    void OnRewardVideoCached() override { rec.Note("cached"); }
    Recorder& rec;
};

struct PlayRec : RewardVideoPlayListener {
    explicit PlayRec(Recorder& r) : rec(r) {}
    void OnAdShow() override { rec.Note("shown"); }
    void OnAdShowFailed(int code, const std::string&) override {
        rec.Note("show failed " + std::to_string(code));
    }
    void OnAdVideoBarClick() override { rec.Note("bar click"); }
    void OnAdClose() override { rec.Note("closed"); }
    void OnVideoComplete() override { rec.Note("complete"); }
    void OnVideoError(int code, const std::string&) override {
        rec.Note("video error " + std::to_string(code));
    }
    void OnRewardVerify(bool verified, const RewardInfo& info) override {
        // The verdict, name and amount go into one text: a verified reward of 3 金币 is noted as
        // "verified 金币 3", an unverified one as "refused 金币 3".
        rec.Note(std::string(verified ? "verified " : "refused ") + info.rewardName + " " +
                 std::to_string(info.rewardAmount));
    }
    void OnSkippedVideo() override { rec.Note("skipped"); }
    void OnRenderFail(int code, const std::string&) override {
        rec.Note("render fail " + std::to_string(code));
    }
    // No sequence expected below contains this text, so an unexpected call makes an exact
    // comparison fail.
    void OnWaterfallFillFail(const std::string&, int, const std::string&) override { rec.Note("fill fail"); }
    Recorder& rec;
};

struct BannerRec : BannerAdListener {
    explicit BannerRec(Recorder& r) : rec(r) {}
    void OnError(int code, const std::string&) override { rec.Note("banner error " + std::to_string(code)); }
    void OnAdShow() override { rec.Note("banner shown"); }
    void OnAdClose() override { rec.Note("banner closed"); }
    Recorder& rec;
};

struct InterstitialRec : InterstitialAdListener {
    explicit InterstitialRec(Recorder& r) : rec(r) {}
    void OnError(int code, const std::string&) override {
        rec.Note("interstitial error " + std::to_string(code));
    }
    void OnFullScreenAdLoad() override { rec.Note("interstitial loaded"); }
    void OnAdShow() override { rec.Note("interstitial shown"); }
    void OnAdShowFailed(int code, const std::string&) override {
        rec.Note("interstitial show failed " + std::to_string(code));
    }
    void OnAdClose() override { rec.Note("interstitial closed"); }
    Recorder& rec;
};

// Boots a headless engine for each test and drives the network by advancing the harness clock.
// Tests change a setting, act through Sim, advance past the delay in question, and compare what
// Take returns.
class SimulatedAdNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = numerge::testing::BootHeadless().harness;
        // Short, known timings that the tests build on: a load is reported after 0.5 s, and a
        // shown video is over after roughly 0.1 + 3 s.
        Config::Set("ads.load_delay", "0.5");
        Config::Set("ads.show_delay", "0.1");
        Config::Set("ads.video_seconds", "3");
        // Capturing starts after the boot, so messages logged while booting do not enter the error
        // counts.
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        log.reset();
        harness.reset();
        // Settings are global, so a mode or error set by one test would otherwise reach the next.
        Config::Clear();
        Log::ResetCounters();  // the errors these tests provoke are not the next test's
    }
    SimulatedAdNetwork& Sim() {
        // The result is dropped on purpose of order: Instance has to come first, because the
        // pointer from Active is dereferenced without a check.
        AdSdk::Instance();
        return *SimulatedAdNetwork::Active();
    }
    static AdSlot RewardSlot() {
        AdSlot s;
        // The id must be nine decimal digits, or the load is refused with 40006.
        s.codeId = "900000001";
        s.imageWidth = 1080;
        s.imageHeight = 1920;
        s.rewardName = "金币";
        s.rewardAmount = 3;
        return s;
    }
    static AdSlot BannerSlot() {
        AdSlot s;
        s.codeId = "900000002";
        s.imageWidth = 320;
        s.imageHeight = 150;
        return s;
    }
    void Load() { Sim().LoadRewardVideoAd(RewardSlot(), std::make_shared<LoadRec>(rec)); }
    void Show() { Sim().ShowRewardVideoAd(std::make_shared<PlayRec>(rec)); }
    // Loads a video and waits until it is cached.
    void LoadAndWait() {
        Load();
        // The limit of 2 lies well beyond the load delay of 0.5.
        ASSERT_TRUE(harness->AdvanceUntil([this] { return Sim().IsRewardVideoReady(); }, 2));
        // One more frame lets the "loaded" and "cached" callbacks arrive, and Take then discards
        // them, so the test's own list begins with the show.
        harness->Frame();
        rec.Take();
    }
    std::string Countdown() const { return harness->Text("txt_countdown"); }

    std::unique_ptr<Harness> harness;
    std::unique_ptr<LogCapture> log;
    Recorder rec;
};

TEST_F(SimulatedAdNetworkTest, AFilledVideoPlaysOutOnTheOverlayAndIsVerified) {
    Load();
    // 0.45 stays short of the 0.5 load delay, and the further 0.1 brings the total to 0.55, just
    // past it.
    harness->Advance(0.45);
    EXPECT_TRUE(rec.Take().empty());  // not before the load delay
    EXPECT_FALSE(Sim().IsRewardVideoReady());
    harness->Advance(0.1);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"loaded", "cached"}));
    ASSERT_TRUE(Sim().IsRewardVideoReady());

    Show();
    EXPECT_FALSE(Sim().IsRewardVideoReady());  // a show uses the loaded video
    EXPECT_TRUE(Sim().IsShowing(AdKind::RewardVideo));
    EXPECT_EQ(Countdown(), "3");
    // The overlay lies above every form and keeps taps from them.
    EXPECT_EQ(UIManager::OpenForms().front()->Name(), "AdOverlay");
    EXPECT_TRUE(harness->Tap({540, 1500})->BlocksInput());
    // Enough to pass the show delay of 0.1, but far from the end of the video.
    harness->Advance(0.2);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"shown"});
    harness->Advance(1.5);
    // After 1.7 s of a 3 s video less than 1.5 s remain, yet the text reads 2, so the countdown
    // rounds up.
    EXPECT_EQ(Countdown(), "2");
    EXPECT_TRUE(harness->Press("ClickAdBar"));
    harness->Advance(1.4);
    // Pressing the bar does not end the video: it is still completed, and the verdict comes before
    // the close.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"bar click", "complete", "verified 金币 3", "closed"}));
    EXPECT_FALSE(Sim().IsShowing());
    EXPECT_EQ(UIManager::GetUIForm("AdOverlay"), nullptr);
    // Every callback came from the worker, never from the main thread.
    for (auto id : rec.threads) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(SimulatedAdNetworkTest, ClosingBeforeTheCountdownEndsIsAnUnverifiedReward) {
    LoadAndWait();
    Show();
    harness->Advance(1);
    // About 2 s remain after 1 s; the looser bound leaves room for the show delay and the frame
    // steps.
    EXPECT_GT(Sim().SecondsLeft(), 1.5f);
    ASSERT_TRUE(harness->Press("CloseAd"));
    harness->Frame();
    // Closing early gives "skipped" in place of "complete", and the refusal still carries the
    // reward's name and amount.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"shown", "skipped", "refused 金币 3", "closed"}));
    EXPECT_FALSE(Sim().IsShowing());
    // Advances beyond the moment at which the video would have ended, where a timeline still
    // running would report "complete".
    harness->Advance(3);
    EXPECT_TRUE(rec.Take().empty());  // the abandoned timeline reports nothing more
}

TEST_F(SimulatedAdNetworkTest, AWatchedVideoWaitsForThePlayerWhenItDoesNotCloseByItself) {
    Config::Set("ads.auto_close", "false");
    LoadAndWait();
    Show();
    // 3.2 covers the show delay and the 3 s of video, so a missing "closed" means the overlay is
    // waiting.
    harness->Advance(3.2);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"shown", "complete", "verified 金币 3"}));
    // Once the reward is earned, the overlay shows the done text in place of the countdown.
    EXPECT_TRUE(harness->IsVisible("txt_rewardDone"));
    EXPECT_FALSE(harness->IsVisible("txt_countdown"));
    ASSERT_TRUE(harness->Press("CloseAd"));
    harness->Frame();
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"closed"});  // already verified: no refusal
}

TEST_F(SimulatedAdNetworkTest, ModesAndErrorsAtEachStage) {
    // Error "none" leaves the outcome to the mode. An empty play list also marks a load that must
    // not fill, and the loop uses it to skip the show.
    const struct {
        const char* mode;
        const char* error;
        std::vector<std::string> load;  // after the load delay
        std::vector<std::string> play;  // after a show, when the load filled
    } cases[] = {
        {"nofill", "none", {"load error 20001"}, {}},
        {"fill", "load", {"load error 40000"}, {}},
        {"unverified", "none", {"loaded", "cached"}, {"shown", "complete", "refused 金币 3", "closed"}},
        {"fill", "show", {"loaded", "cached"}, {"show failed 40020"}},
        {"fill", "video", {"loaded", "cached"}, {"shown", "video error 40030", "closed"}},
        {"fill",
         "render",
         {"loaded", "cached"},
         {"shown", "render fail 40040", "complete", "verified 金币 3", "closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " / " + c.error);
        // The cases share one network, so settings changed between them must take effect on the
        // next load and show.
        Config::Set("ads.mode", c.mode);
        Config::Set("ads.error", c.error);
        Load();
        harness->Advance(0.6);
        EXPECT_EQ(rec.Take(), c.load);
        // Readiness must agree with the table: ready exactly when the case goes on to a show.
        EXPECT_EQ(Sim().IsRewardVideoReady(), !c.play.empty());
        if (c.play.empty()) continue;
        Show();
        harness->Advance(3.3);
        // The stages end differently. A failed show reports neither "shown" nor "closed", a video
        // error closes without a verdict, and a render failure lets the video run on to its
        // reward.
        EXPECT_EQ(rec.Take(), c.play);
        EXPECT_FALSE(Sim().IsShowing());
    }
    // Simulated ad failures reach the listener but are not logged as errors, unlike the bad
    // requests and settings in the next test.
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(SimulatedAdNetworkTest, BadRequestsAndSettingsAreRefusedWithAClearError) {
    AdSlot bad = RewardSlot();
    // Both too short and not all digits. The refusal arrives after a single frame, without waiting
    // for the load delay.
    bad.codeId = "12ab";
    Sim().LoadRewardVideoAd(bad, std::make_shared<LoadRec>(rec));
    harness->Frame();
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"load error 40006"});
    EXPECT_TRUE(log->Contains(LogLevel::Error, "nine decimal digits"));

    // Nothing loaded: a show fails at once; a show while another ad is up fails too.
    Show();
    harness->Frame();
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"show failed 40010"});

    // Drops the error about the id, so the checks below start from an empty log.
    log->Clear();
    Config::Set("ads.mode", "sometimes");
    Config::Set("ads.load_delay", "-4");
    Load();
    // Bad settings are reported during the Load call itself, before any time passes.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "ads.mode"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "ads.load_delay"));
    harness->Advance(0.6);  // the defaults: fill after 0.5 s
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"loaded", "cached"}));
    // The first video is still playing when the second load fills 0.6 s later. The second show
    // therefore has an ad ready and fails with 40011 because another is up, not with 40010 for
    // nothing loaded.
    Show();
    Load();
    harness->Advance(0.6);
    Show();
    harness->Frame();
    auto events = rec.Take();
    // The batch also holds the callbacks of the first show and the second load, so the failure is
    // searched for instead of comparing the whole list.
    EXPECT_NE(std::find(events.begin(), events.end(), "show failed 40011"), events.end());
}

TEST_F(SimulatedAdNetworkTest, ABannerIsAStripAtTheBottomForItsTime) {
    Config::Set("ads.banner_seconds", "2");
    // A banner has no separate show call: the load puts it up by itself once filled.
    Sim().LoadBannerAd(BannerSlot(), std::make_shared<BannerRec>(rec));
    harness->Advance(0.6);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"banner shown"});
    ASSERT_TRUE(Sim().IsBannerShown());
    Node* strip = UIManager::UIRoot()->Find("AdBanner");
    ASSERT_NE(strip, nullptr);
    // The position is the node's centre and y grows downwards, so centre plus half the height is
    // the bottom edge, which must meet the bottom of the design area.
    EXPECT_FLOAT_EQ(strip->WorldPosition().y + strip->Size().y / 2, kDesignHeight);
    EXPECT_EQ(harness->Tap(strip->WorldPosition()), strip);  // it takes the taps that land on it
    // The banner went up before the 0.6 had passed, so 2 more is enough to run out its 2 s.
    harness->Advance(2);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"banner closed"});
    EXPECT_FALSE(Sim().IsBannerShown());

    Config::Set("ads.mode", "nofill");
    Sim().LoadBannerAd(BannerSlot(), std::make_shared<BannerRec>(rec));
    Sim().LoadBannerAd(BannerSlot(), nullptr);  // a banner needs no listener
    harness->Advance(0.6);
    // Two loads failed, but just one had a listener, so there is one event.
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"banner error 20001"});
    EXPECT_FALSE(Sim().IsBannerShown());
    // Requests count whether or not they fill or have a listener: one filled plus two unfilled
    // gives 3.
    EXPECT_EQ(Sim().RequestCount(AdKind::Banner), 3);
}

TEST_F(SimulatedAdNetworkTest, AnInterstitialShowsWithACloseButtonAndNoCountdown) {
    Config::Set("ads.interstitial_seconds", "0");  // stays until closed
    AdSlot slot = BannerSlot();
    slot.imageWidth = 414;
    slot.imageHeight = 300;
    // The same listener serves the load and both shows, so all their events land in one list.
    auto listener = std::make_shared<InterstitialRec>(rec);
    Sim().LoadFullScreenInterstitialAd(slot, listener);
    harness->Advance(0.6);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"interstitial loaded"});
    ASSERT_TRUE(Sim().IsInterstitialReady());
    // Unlike the banner, a loaded interstitial waits for this call before it appears.
    Sim().ShowFullScreenInterstitialAd(listener);
    EXPECT_TRUE(Sim().IsShowing(AdKind::Interstitial));
    EXPECT_FALSE(harness->IsVisible("txt_countdown"));
    // Far longer than the other timings here; "shown" being the sole event proves that no timer
    // closed it.
    harness->Advance(10);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"interstitial shown"});
    ASSERT_TRUE(harness->Press("CloseAd"));
    harness->Frame();
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"interstitial closed"});
    // The show used up the loaded ad, so another show without a new load fails with 40010, the
    // same code as for a reward video.
    EXPECT_FALSE(Sim().IsInterstitialReady());
    Sim().ShowFullScreenInterstitialAd(listener);
    harness->Frame();
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"interstitial show failed 40010"});
}

}  // namespace
}  // namespace numerge::platform
