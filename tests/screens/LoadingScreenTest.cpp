// The loading screen between a video button and the video: shown at once when a video is cached,
// otherwise a spinner until the video is ready or the load fails; it never leaves a listener behind.
#include "screens/LoadingUIForm.h"

#include <cmath>
#include <functional>
#include <thread>

#include "ScreensFixture.h"
#include "platform/engine/LayoutLoader.h"

namespace numerge::screens::testing {
namespace {

size_t Listeners(const std::string& name) {
    return util::MessengerInternal::ListenerCount(name);
}

class LoadingScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Ctr().AdTimer = 60;
        mgr->SetLevel(2);
        mgr->SetScore(1500);
        Open("VictoryUI");
    }
};

TEST_F(LoadingScreenTest, WhileTheVideoLoadsItSpinsAndThenShowsItAndCloses) {
    ASSERT_TRUE(Tap("btn_reward"));
    ASSERT_TRUE(IsOpen("LoadingUI"));
    EXPECT_EQ(Listeners("RewardAdLoadSuccess"), 1u);
    EXPECT_EQ(Listeners("RewardAdLoadFail"), 1u);
    EXPECT_FALSE(Tap("btn_continue"));  // the victory dialog beneath takes no taps meanwhile
    // One full turn every 0.2 s, linear, round and round.
    auto angle = [this] { return harness->FindNode("img_load")->Rotation(); };
    harness->Advance(0.05);
    float a0 = angle();
    harness->Advance(0.05);
    float a1 = angle();
    harness->Advance(0.2);
    float a2 = angle();
    // The turn from one reading to the next, in [-180, 180).
    auto turned = [](float from, float to) { return std::fmod(to - from + 540.0f, 360.0f) - 180.0f; };
    EXPECT_NEAR(turned(a0, a1), 90, 1);
    EXPECT_NEAR(turned(a1, a2), 0, 1);
    ASSERT_TRUE(WaitFor([this] { return VideoShowing(); }, 1));
    EXPECT_FALSE(IsOpen("LoadingUI"));
    EXPECT_EQ(Listeners("RewardAdLoadSuccess"), 0u);
    EXPECT_EQ(Listeners("RewardAdLoadFail"), 0u);
    EXPECT_EQ(platform::TweenEngine::ActiveCount(), 0u);  // the spinner stopped with it
    EXPECT_FALSE(AdBridge::I().RewardReady());
}

TEST_F(LoadingScreenTest, AVideoAlreadyCachedIsShownAtOnceWithNoSpinnerAndNoListener) {
    auto& counted = Count({"RewardAdLoadSuccess"});
    AdBridge::I().Call("reward_express_h");  // fetched ahead
    ASSERT_TRUE(WaitFor([] { return AdBridge::I().RewardReady(); }, 2));
    EXPECT_EQ(counted["RewardAdLoadSuccess"], 1);
    ASSERT_TRUE(Tap("btn_reward"));
    EXPECT_FALSE(IsOpen("LoadingUI"));  // opened and closed in the same step
    EXPECT_TRUE(VideoShowing());
    EXPECT_EQ(Listeners("RewardAdLoadSuccess"), 1u);  // only the test's own
    EXPECT_EQ(Listeners("RewardAdLoadFail"), 0u);
    EXPECT_EQ(platform::TweenEngine::ActiveCount(), 0u);
    EXPECT_EQ(Sim().RequestCount(platform::AdKind::RewardVideo), 1);
    ASSERT_TRUE(WatchVideoToTheEnd());
    EXPECT_EQ(mgr->Score(), 500);
    // The dialog that asked was never covered, yet its buttons work again.
    EXPECT_TRUE(Interactable("btn_reward") && Interactable("btn_shop") && Interactable("btn_continue"));
}

TEST_F(LoadingScreenTest, ALoadFailureClosesItAndTheAskingScreenIsUsableAgain) {
    for (const char* how : {"nofill", "load error"}) {
        SCOPED_TRACE(how);
        platform::Config::Set("ads.mode", std::string(how) == "nofill" ? "nofill" : "fill");
        platform::Config::Set("ads.error", std::string(how) == "nofill" ? "none" : "load");
        ASSERT_TRUE(Tap("btn_reward"));
        ASSERT_TRUE(IsOpen("LoadingUI"));
        ASSERT_TRUE(WaitFor([this] { return !IsOpen("LoadingUI"); }, 2));
        EXPECT_EQ(Listeners("RewardAdLoadSuccess"), 0u);
        EXPECT_EQ(Listeners("RewardAdLoadFail"), 0u);
        EXPECT_FALSE(AdBridge::I().RewardReady());
        EXPECT_TRUE(Interactable("btn_reward") && Interactable("btn_shop") && Interactable("btn_continue"));
        EXPECT_EQ(mgr->Score(), 300);
    }
    // The dialog goes on: its continue button works.
    platform::Config::Set("ads.mode", "fill");
    platform::Config::Set("ads.error", "none");
    Open("PlayUI", "UIWindow", true);
    mgr->SetTimer(180);
    ASSERT_TRUE(Tap("btn_continue"));
    EXPECT_TRUE(IsOpen("TaskUI"));
}

TEST_F(LoadingScreenTest, CallbacksFromAnotherThreadRunOnTheMainThreadInTheOrderReported) {
    // An SDK that answers from its own thread, at once and in one burst.
    struct ThreadedSdk : platform::AdSdk {
        std::shared_ptr<platform::RewardVideoLoadListener> load;
        std::shared_ptr<platform::RewardVideoPlayListener> play;
        bool ready = false;
        void LoadRewardVideoAd(const platform::AdSlot&,
                               std::shared_ptr<platform::RewardVideoLoadListener> l) override {
            load = l;
        }
        bool IsRewardVideoReady() const override { return ready; }
        void ShowRewardVideoAd(std::shared_ptr<platform::RewardVideoPlayListener> l) override { play = l; }
        void LoadBannerAd(const platform::AdSlot&, std::shared_ptr<platform::BannerAdListener>) override {}
        void LoadFullScreenInterstitialAd(const platform::AdSlot&,
                                          std::shared_ptr<platform::InterstitialAdListener>) override {}
        bool IsInterstitialReady() const override { return false; }
        void ShowFullScreenInterstitialAd(std::shared_ptr<platform::InterstitialAdListener>) override {}
    };
    auto owned = std::make_unique<ThreadedSdk>();
    ThreadedSdk* sdk = owned.get();
    platform::AdSdk::Install(std::move(owned));
    std::vector<std::thread::id> rewardedOn;
    std::vector<int> scores;
    util::Messenger<>::AddListener("Reward", util::Action<>::Of(this, "thread", [&] {
                                       rewardedOn.push_back(std::this_thread::get_id());
                                       scores.push_back(mgr->Score());
                                   }));

    ASSERT_TRUE(Tap("btn_reward"));
    ASSERT_NE(sdk->load, nullptr);
    std::thread([sdk] {
        sdk->load->OnRewardVideoAdLoad();
        sdk->load->OnRewardVideoCached();
    }).join();
    EXPECT_TRUE(IsOpen("LoadingUI"));  // nothing happened off the main thread
    EXPECT_FALSE(AdBridge::I().RewardReady());
    sdk->ready = true;
    harness->Frame();
    EXPECT_FALSE(IsOpen("LoadingUI"));
    ASSERT_NE(sdk->play, nullptr);
    // The whole showing reported in one burst from the SDK's thread.
    std::thread([sdk] {
        sdk->play->OnAdShow();
        sdk->play->OnRewardVerify(true, {"金币", 3});
        sdk->play->OnAdClose();
    }).join();
    EXPECT_EQ(mgr->Score(), 300);
    harness->Frame();
    EXPECT_EQ(mgr->Score(), 500);
    ASSERT_EQ(rewardedOn.size(), 1u);
    EXPECT_EQ(rewardedOn[0], std::this_thread::get_id());
    EXPECT_EQ(scores, std::vector<int>{500});  // the dialog's grant ran first, to completion
    EXPECT_TRUE(Interactable("btn_reward"));
}

// A network that does not answer in time: the wait ends as a failed load after the setting's
// seconds (10 by default), or at once on Escape; a later ask sends a new request, and an answer that
// comes after the wait was given up reaches nobody but keeps its video for the next ask.
TEST_F(LoadingScreenTest, AWaitWithNoAnswerEndsAsAFailedLoadAfterItsTimeOrOnEscape) {
    auto& counted = Count({"RewardAdLoadFail"});
    platform::Config::Set("ads.load_delay", "1000");
    struct Case {
        const char* setting;  // null: the default
        double seconds;
    };
    int fails = 0;
    for (Case c : {Case{nullptr, 10}, Case{"3", 3}}) {
        SCOPED_TRACE(c.seconds);
        if (c.setting) platform::Config::Set(LoadingUIForm::kWaitSetting, c.setting);
        ASSERT_TRUE(Tap("btn_reward"));
        ASSERT_TRUE(IsOpen("LoadingUI"));
        harness->Advance(c.seconds - 0.1);
        EXPECT_TRUE(IsOpen("LoadingUI"));
        harness->Advance(0.2);
        EXPECT_FALSE(IsOpen("LoadingUI"));
        EXPECT_EQ(counted["RewardAdLoadFail"], ++fails);
        EXPECT_EQ(Listeners("RewardAdLoadSuccess"), 0u);
        EXPECT_TRUE(Interactable("btn_reward") && Interactable("btn_continue"));
    }
    ASSERT_TRUE(Tap("btn_reward"));
    ASSERT_TRUE(IsOpen("LoadingUI"));
    harness->Advance(0.5);  // not the same moment as the tap that opened it
    harness->PressKey(platform::Key::Escape);
    EXPECT_FALSE(IsOpen("LoadingUI"));
    EXPECT_TRUE(IsOpen("VictoryUI"));  // Escape went no further than the loading screen
    EXPECT_EQ(counted["RewardAdLoadFail"], ++fails);
    EXPECT_EQ(Sim().RequestCount(platform::AdKind::RewardVideo), 3);  // each ask a new request

    // An answer after the wait was given up: no message, the video kept and shown at the next ask.
    platform::Config::Set("ads.load_delay", "4");
    ASSERT_TRUE(Tap("btn_reward"));
    harness->Advance(3.1);
    ASSERT_FALSE(IsOpen("LoadingUI"));
    auto& loaded = Count({"RewardAdLoadSuccess"});
    ASSERT_TRUE(WaitFor([] { return AdBridge::I().RewardReady(); }, 2));
    EXPECT_EQ(loaded["RewardAdLoadSuccess"], 0);
    ASSERT_TRUE(Tap("btn_reward"));
    EXPECT_TRUE(VideoShowing());
    EXPECT_EQ(Sim().RequestCount(platform::AdKind::RewardVideo), 4);
}

// The loading screen and the ad overlay lie over a dialog: every text of theirs stands on an opaque
// block drawn before it, so that no pixel of it mixes with a text beneath ("Revive (video)",
// "Carried over").
TEST_F(LoadingScreenTest, TheOverlaysTextsStandOnOpaqueBlocks) {
    struct Box {
        float l, t, r, b;
        bool Holds(const Box& o) const { return l <= o.l && t <= o.t && o.r <= r && o.b <= b; }
    };
    auto box = [](const platform::Node* n) {
        const platform::Vec2 c = n->WorldPosition(), size = n->Size();
        return Box{c.x - size.x / 2, c.y - size.y / 2, c.x + size.x / 2, c.y + size.y / 2};
    };
    for (const char* form : {"LoadingUI", "AdOverlay"}) {
        SCOPED_TRACE(form);
        std::unique_ptr<platform::Node> root = platform::LayoutLoader::Load(form);
        std::vector<Box> opaque;  // drawn so far, in drawing order
        int texts = 0;
        std::function<void(const platform::Node*)> visit = [&](const platform::Node* n) {
            if (const platform::ImageWidget* image = n->Image(); image && image->color.a == 255)
                opaque.push_back(box(n));
            if (const platform::TextWidget* text = n->Text(); text && !text->key.empty()) {
                ++texts;
                bool covered = false;
                for (const Box& b : opaque) covered = covered || b.Holds(box(n));
                EXPECT_TRUE(covered) << n->Name() << " does not stand on an opaque block";
            }
            for (const auto& c : n->Children()) visit(c.get());
        };
        visit(root.get());
        EXPECT_GT(texts, 0);
    }
}

}  // namespace
}  // namespace numerge::screens::testing
