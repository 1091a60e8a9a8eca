// The ad bridge against a scripted SDK double: request parameters, grants by purpose, the flags, and
// callbacks that arrive on other threads or more than once.
#include "common/Boot.h"
#include "screens/AdBridge.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "persistence/DataManagerPool.h"
#include "platform/engine/Engine.h"
#include "platform/headless/Harness.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"
#include "screens/GameRecord.h"
#include "util/Messenger.h"

namespace numerge::screens {
namespace {

using core::RewardAdEnum;

// Keeps what the bridge hands it; the test plays the SDK's part.
class FakeSdk : public platform::AdSdk {
public:
    // Held by the fixture and not by the double, because Install takes ownership of the FakeSdk
    // and the test still has to read the requests and fire the listeners. Entries are appended in
    // order of arrival, so back() is the latest request.
    struct State {
        std::vector<platform::AdSlot> rewardLoads, bannerLoads, interstitialLoads;
        std::vector<std::shared_ptr<platform::RewardVideoLoadListener>> loadListeners;
        std::vector<std::shared_ptr<platform::RewardVideoPlayListener>> playListeners;
        std::vector<std::shared_ptr<platform::InterstitialAdListener>> interstitialListeners;
        int interstitialShows = 0;
        // The double never changes this or interstitialReady itself. A test sets them to decide
        // what the SDK answers when the bridge asks before a show.
        bool rewardReady = false;
        bool interstitialReady = false;
    };
    // The pointer is borrowed, so the State has to outlive the calls made on this double.
    explicit FakeSdk(State* state) : s(state) {}

    void LoadRewardVideoAd(const platform::AdSlot& slot,
                           std::shared_ptr<platform::RewardVideoLoadListener> listener) override {
        // The slot is copied, so a request already recorded keeps its values when the
        // configuration changes later. Nothing is answered here: the load stays pending until the
        // test calls the stored listener.
        s->rewardLoads.push_back(slot);
        s->loadListeners.push_back(std::move(listener));
    }
    bool IsRewardVideoReady() const override { return s->rewardReady; }
    void ShowRewardVideoAd(std::shared_ptr<platform::RewardVideoPlayListener> listener) override {
        s->playListeners.push_back(std::move(listener));
    }
    void LoadBannerAd(const platform::AdSlot& slot, std::shared_ptr<platform::BannerAdListener>) override {
        s->bannerLoads.push_back(slot);
    }
    void LoadFullScreenInterstitialAd(const platform::AdSlot& slot,
                                      std::shared_ptr<platform::InterstitialAdListener> listener) override {
        s->interstitialLoads.push_back(slot);
        s->interstitialListeners.push_back(std::move(listener));
    }
    bool IsInterstitialReady() const override { return s->interstitialReady; }
    // Just counted. The listener is dropped and interstitialReady stays as the test set it, so
    // showing does not use the ad up.
    void ShowFullScreenInterstitialAd(std::shared_ptr<platform::InterstitialAdListener>) override {
        ++s->interstitialShows;
    }

private:
    State* s;
};

class AdBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        numerge::testing::BootOptions options;
        options.gameRecord = true;
        harness = numerge::testing::BootHeadless(options).harness;
        platform::AdSdk::Install(std::make_unique<FakeSdk>(&sdk));
        for (const char* name :
             {"Reward", "BuyAdSuccess", "Revive", "RewardAdLoadFail", "RewardAdLoadSuccess"}) {
            std::string n = name;
            // The lambda copies n because the string dies with this loop pass. The owner and the
            // name identify the listener: tests that remove it pass the same pair with an empty
            // body.
            util::Messenger<>::AddListener(n, util::Action<>::Of(this, n, [this, n] { ++messages[n]; }));
        }
    }
    // Runs before the fixture's members are destroyed, so the listeners that captured this and the
    // double pointing at sdk still have valid targets during the reset.
    void TearDown() override { platform::ProcessReset::RunAll(); }

    // Loads and shows one video, returning its play listener.
    std::shared_ptr<platform::RewardVideoPlayListener> ShowVideo() {
        // Needs the previous load to have been answered. The bridge sends no second request while
        // one is pending, and back() would then be an older listener.
        auto& bridge = AdBridge::I();
        bridge.Call("reward_express_h");
        sdk.loadListeners.back()->OnRewardVideoCached();
        // The cached report is merely queued until this drain. Without it the bridge would not yet
        // count the video as ready and reward_show would be refused.
        bridge.DrainCallbacks();
        sdk.rewardReady = true;
        bridge.Call("reward_show");
        // One showing uses the video up, so the SDK has none ready until the next call of this
        // helper.
        sdk.rewardReady = false;
        return sdk.playListeners.back();
    }

    std::unique_ptr<platform::Harness> harness;
    FakeSdk::State sdk;
    // Counts by message name. Reading a name that was never sent creates it with 0, so the tests
    // can compare without looking it up first.
    std::map<std::string, int> messages;
};

TEST_F(AdBridgeTest, RequestsCarryTheConfiguredParameters) {
    auto& bridge = AdBridge::I();
    bridge.Call("reward_express_h");
    bridge.Call("banner_load_show");
    bridge.Call("interstitialFull_load");
    ASSERT_EQ(sdk.rewardLoads.size(), 1u);
    // Refers into the vector, which may reallocate when another request is recorded, so r is last
    // used before the second reward request below.
    const auto& r = sdk.rewardLoads[0];
    EXPECT_EQ(r.codeId.size(), 9u);
    EXPECT_EQ(r.imageWidth, 1080);
    EXPECT_EQ(r.imageHeight, 1920);
    EXPECT_EQ(r.rewardName, "金币");
    EXPECT_EQ(r.rewardAmount, 3);
    EXPECT_EQ(r.userId, "user123");
    EXPECT_EQ(r.mediaExtra, "media_extra");
    EXPECT_TRUE(r.expressAd);
    ASSERT_EQ(sdk.bannerLoads.size(), 1u);
    EXPECT_EQ(sdk.bannerLoads[0].imageWidth, 320);
    EXPECT_EQ(sdk.bannerLoads[0].imageHeight, 150);
    ASSERT_EQ(sdk.interstitialLoads.size(), 1u);
    EXPECT_EQ(sdk.interstitialLoads[0].imageWidth, 414);
    EXPECT_EQ(sdk.interstitialLoads[0].imageHeight, 300);
    EXPECT_FALSE(sdk.interstitialLoads[0].muted);
    // Three distinct ad units.
    EXPECT_NE(r.codeId, sdk.bannerLoads[0].codeId);
    EXPECT_NE(r.codeId, sdk.interstitialLoads[0].codeId);

    // Set after the first request and seen by the second: the bridge reads the configuration for
    // each request, and the text "5" arrives as the number 5.
    platform::Config::Set("ads.reward.code_id", "123456789");
    platform::Config::Set("ads.reward.amount", "5");
    sdk.loadListeners[0]->OnError(1, "x");  // the first request is answered, so a new one goes out
    bridge.DrainCallbacks();
    bridge.Call("reward_express_h");
    ASSERT_EQ(sdk.rewardLoads.size(), 2u);
    EXPECT_EQ(sdk.rewardLoads[1].codeId, "123456789");
    EXPECT_EQ(sdk.rewardLoads[1].rewardAmount, 5);
    platform::Config::Clear();
}

TEST_F(AdBridgeTest, AVerifiedVideoGrantsByItsPurpose) {
    // A null message means that verification has no message of its own to check, as for Revive,
    // whose effect comes at the close.
    struct Case {
        RewardAdEnum purpose;
        const char* message;  // sent when verified
        bool revive;          // "Revive" when closed
    };
    const Case cases[] = {
        {RewardAdEnum::None, "BuyAdSuccess", false},    {RewardAdEnum::Revive, nullptr, true},
        {RewardAdEnum::Reward, "Reward", false},        {RewardAdEnum::FillNumber, "BuyAdSuccess", false},
        {RewardAdEnum::DaLuan, "BuyAdSuccess", false},  {RewardAdEnum::KillSome, "BuyAdSuccess", false},
        {RewardAdEnum::AddFive, "BuyAdSuccess", false}, {RewardAdEnum::KillRow, "BuyAdSuccess", false},
        {RewardAdEnum::KillCol, "BuyAdSuccess", false}, {RewardAdEnum::LastStep, "BuyAdSuccess", false},
    };
    auto& bridge = AdBridge::I();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.purpose));
        messages.clear();
        // Set again for each purpose because the Revive row clears it. Without this the Reward row
        // after it would find false where it expects true.
        GameRecord().SetIsFail(true);
        core::GlobalCtr::I().nowRewardAdType = c.purpose;
        auto play = ShowVideo();
        EXPECT_FALSE(bridge.RewardReady());
        play->OnAdShow();
        play->OnRewardVerify(true, {"金币", 3});
        bridge.DrainCallbacks();
        if (c.message) {
            EXPECT_EQ(messages[c.message], 1);
        }
        // Verification of a revive raises this flag and the close uses it up, so it is true
        // between the two drains for the Revive row and false for the others.
        EXPECT_EQ(core::GlobalCtr::I().ReviveRewardSucess(), c.revive);
        EXPECT_EQ(messages["Revive"], 0);  // a revive waits for the close
        play->OnAdClose();
        bridge.DrainCallbacks();
        EXPECT_EQ(messages["Revive"], c.revive ? 1 : 0);
        // For Revive the close turns the fail mark from true to false. For the other purposes the
        // record stays failed.
        EXPECT_EQ(GameRecord().IsFail(), !c.revive);
        EXPECT_FALSE(core::GlobalCtr::I().ReviveRewardSucess());
        EXPECT_EQ(messages["RewardAdLoadFail"], 0);
    }
}

TEST_F(AdBridgeTest, FailuresBecomeLoadFailAndGrantNothing) {
    auto& bridge = AdBridge::I();
    core::GlobalCtr::I().nowRewardAdType = RewardAdEnum::Revive;
    GameRecord().SetIsFail(true);

    bridge.Call("reward_express_h");
    sdk.loadListeners.back()->OnError(20001, "no fill");
    bridge.DrainCallbacks();
    EXPECT_EQ(messages["RewardAdLoadFail"], 1);
    EXPECT_FALSE(bridge.RewardReady());

    auto play = ShowVideo();
    play->OnAdShowFailed(40020, "show failed");
    play->OnVideoError(40030, "video error");
    play->OnSkippedVideo();
    play->OnRewardVerify(false, {"金币", 3});
    play->OnAdClose();
    bridge.DrainCallbacks();
    // A running total: one from the failed load above and three from the five reports of this
    // showing, so not each report sends the message.
    EXPECT_EQ(messages["RewardAdLoadFail"], 4);
    EXPECT_EQ(messages["Revive"], 0);
    EXPECT_TRUE(GameRecord().IsFail());
    EXPECT_FALSE(core::GlobalCtr::I().ReviveRewardSucess());
}

TEST_F(AdBridgeTest, RepeatedReportsOfOneShowingGrantOnce) {
    auto& bridge = AdBridge::I();
    core::GlobalCtr::I().nowRewardAdType = RewardAdEnum::Reward;
    auto play = ShowVideo();
    play->OnRewardVerify(true, {"金币", 3});
    // Both reports are queued before the single drain, so the second one is dropped by the
    // bridge's own bookkeeping and not by timing.
    play->OnRewardVerify(true, {"金币", 3});
    bridge.DrainCallbacks();
    EXPECT_EQ(messages["Reward"], 1);

    core::GlobalCtr::I().nowRewardAdType = RewardAdEnum::Revive;
    auto revive = ShowVideo();
    revive->OnRewardVerify(true, {"金币", 3});
    revive->OnAdClose();
    revive->OnAdClose();
    bridge.DrainCallbacks();
    EXPECT_EQ(messages["Revive"], 1);

    // A second video of the same purpose grants again.
    auto again = ShowVideo();
    again->OnRewardVerify(true, {"金币", 3});
    again->OnAdClose();
    bridge.DrainCallbacks();
    // The counts are not cleared in this test, so 2 is one from the earlier revive and one from
    // this video. The limit of one grant holds per showing, not per purpose.
    EXPECT_EQ(messages["Revive"], 2);
}

TEST_F(AdBridgeTest, AReviveNobodyHearsIsNotGrantedByALaterVideo) {
    platform::LogCapture log;
    auto& bridge = AdBridge::I();
    // Takes away the fixture's counter, leaving the message without a listener, which is what gets
    // the error logged below.
    util::Messenger<>::RemoveListener("Revive", util::Action<>::Of(this, "Revive", [] {}));
    core::GlobalCtr::I().nowRewardAdType = RewardAdEnum::Revive;
    auto play = ShowVideo();
    play->OnRewardVerify(true, {"金币", 3});
    play->OnAdClose();
    bridge.DrainCallbacks();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Revive"));
    // The flag is lowered even though the message reached nobody. Left up, it would let the close
    // of the next, unverified video revive.
    EXPECT_FALSE(core::GlobalCtr::I().ReviveRewardSucess());

    // The next video is cancelled: its close must not revive.
    int revives = 0;
    util::Messenger<>::AddListener("Revive", util::Action<>::Of(this, "count", [&] { ++revives; }));
    // The purpose is still Revive here, so nothing but the missing verification keeps this close
    // from granting.
    auto cancelled = ShowVideo();
    cancelled->OnRewardVerify(false, {"金币", 3});
    cancelled->OnAdClose();
    bridge.DrainCallbacks();
    EXPECT_EQ(revives, 0);
}

TEST_F(AdBridgeTest, CallbacksFromOtherThreadsWaitForTheMainThreadAndKeepTheirOrder) {
    auto& bridge = AdBridge::I();
    core::GlobalCtr::I().nowRewardAdType = RewardAdEnum::Revive;
    std::vector<std::string> order;
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    util::Messenger<>::RemoveListener("Revive", util::Action<>::Of(this, "Revive", [] {}));
    util::Messenger<>::AddListener("Revive", util::Action<>::Of(this, "order", [&] {
                                       // The bool is written as a number, so "Revive:0" shows that
                                       // the fail mark was already cleared when the message went
                                       // out.
                                       order.push_back("Revive:" + std::to_string(GameRecord().IsFail()));
                                       ranOn.push_back(std::this_thread::get_id());
                                   }));
    GameRecord().SetIsFail(true);

    bridge.Call("reward_express_h");
    auto load = sdk.loadListeners.back();
    // Joined at once, so the report has certainly been made when the next check runs, and a false
    // there means it was queued, not late.
    std::thread([load] { load->OnRewardVideoCached(); }).join();
    EXPECT_FALSE(bridge.RewardReady());  // not before the main thread has run it
    bridge.DrainCallbacks();
    // The double's rewardReady is still false, so this is the bridge's own record of the cached
    // report. A show needs the SDK's answer as well, hence the next line.
    EXPECT_TRUE(bridge.RewardReady());
    sdk.rewardReady = true;
    bridge.Call("reward_show");
    auto play = sdk.playListeners.back();
    std::thread([play] {
        play->OnAdShow();
        play->OnVideoComplete();
        play->OnRewardVerify(true, {"金币", 3});
        play->OnAdClose();
    }).join();
    // All four reports have been made by now, yet neither the record nor the listener has been
    // touched, because nothing has been drained.
    EXPECT_TRUE(GameRecord().IsFail());
    EXPECT_TRUE(order.empty());
    // The frame loop drains the queue.
    harness->Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"Revive:0"}));
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn[0], mainThread);
}

TEST_F(AdBridgeTest, ASecondRequestWhileOneLoadsIsNotSent) {
    auto& bridge = AdBridge::I();
    bridge.Call("reward_express_h");
    bridge.Call("reward_express_h");
    // The first request is still unanswered, so the second call never reaches the SDK.
    EXPECT_EQ(sdk.rewardLoads.size(), 1u);
    sdk.loadListeners[0]->OnRewardVideoCached();
    sdk.loadListeners[0]->OnRewardVideoCached();  // repeated by the SDK: answered once
    bridge.DrainCallbacks();
    EXPECT_EQ(messages["RewardAdLoadSuccess"], 1);
    EXPECT_FALSE(bridge.RewardLoading());
}

TEST_F(AdBridgeTest, ShowWithoutAReadyVideoOnlyLogsAndForgetsAStaleFlag) {
    platform::LogCapture log;
    auto& bridge = AdBridge::I();
    bridge.Call("reward_show");
    EXPECT_TRUE(sdk.playListeners.empty());
    EXPECT_TRUE(log.Contains(platform::LogLevel::Info, "no reward video ready"));

    // Cached, then gone from the SDK (expired): the show is refused and the next request loads again.
    bridge.Call("reward_express_h");
    sdk.loadListeners.back()->OnRewardVideoCached();
    bridge.DrainCallbacks();
    ASSERT_TRUE(bridge.RewardReady());
    sdk.rewardReady = false;
    bridge.Call("reward_show");
    EXPECT_TRUE(sdk.playListeners.empty());
    // The refused show also lowers the bridge's own flag, which was true two steps earlier, so the
    // two sides agree again.
    EXPECT_FALSE(bridge.RewardReady());
}

TEST_F(AdBridgeTest, AnInterstitialIsShownOnceLoadedAndAnUnknownEventOnlyLogs) {
    platform::LogCapture log;
    auto& bridge = AdBridge::I();
    bridge.Call("interstitialFull_show");  // nothing loaded
    EXPECT_EQ(sdk.interstitialShows, 0);
    bridge.Call("interstitialFull_load");
    // Set before the drain, because the bridge shows the ad while handling the queued load report,
    // without a further interstitialFull_show.
    sdk.interstitialReady = true;
    sdk.interstitialListeners.back()->OnFullScreenAdLoad();
    EXPECT_EQ(sdk.interstitialShows, 0);
    bridge.DrainCallbacks();
    EXPECT_TRUE(bridge.InterstitialReady());
    EXPECT_EQ(sdk.interstitialShows, 1);

    bridge.Call("no_such_event");
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "no_such_event"));
    // The unknown event started no load of either kind: the one interstitial request is the one
    // made above.
    EXPECT_TRUE(sdk.rewardLoads.empty());
    EXPECT_EQ(sdk.interstitialLoads.size(), 1u);
}

}  // namespace
}  // namespace numerge::screens
