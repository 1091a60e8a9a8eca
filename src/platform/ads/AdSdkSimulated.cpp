// The simulated ad network: a timeline of answers on the engine's real clock, an overlay form for
// shown videos and interstitials, a banner strip, and a worker thread that delivers every callback.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/ads/AdSdk.h"
#include "platform/engine/Arrangement.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Guard.h"
#include "platform/engine/LayoutLoader.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"

namespace numerge::platform {

namespace {

constexpr const char* kOverlayForm = "AdOverlay";
constexpr const char* kBannerLayout = "AdBanner";
constexpr const char* kAdGroup = "UIAd";

SimulatedAdNetwork* s_active = nullptr;
uint64_t s_activeSerial = 0;
uint64_t s_nextSerial = 1;

enum class FillMode { Fill, NoFill, Unverified };
enum class ErrorStage { None, Load, Show, Video, Render };

FillMode ReadMode() {
    std::string mode = Config::GetString("ads.mode", "fill");
    if (mode == "fill") return FillMode::Fill;
    if (mode == "nofill") return FillMode::NoFill;
    if (mode == "unverified") return FillMode::Unverified;
    Log::Error("ads.mode: unknown value '" + mode + "' (fill, nofill or unverified); using fill");
    return FillMode::Fill;
}

ErrorStage ReadErrorStage() {
    std::string stage = Config::GetString("ads.error", "none");
    if (stage == "none") return ErrorStage::None;
    if (stage == "load") return ErrorStage::Load;
    if (stage == "show") return ErrorStage::Show;
    if (stage == "video") return ErrorStage::Video;
    if (stage == "render") return ErrorStage::Render;
    Log::Error("ads.error: unknown value '" + stage + "' (none, load, show, video or render); using none");
    return ErrorStage::None;
}

// Seconds from Config, never negative (a negative delay would answer before the request).
double ReadSeconds(const std::string& key, double defaultValue) {
    double v = Config::GetDouble(key, defaultValue);
    if (!std::isfinite(v) || v < 0) {
        Log::Error(key + ": must be a number of seconds >= 0; using " + std::to_string(defaultValue));
        return defaultValue;
    }
    return v;
}

int64_t ToMicros(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * 1e6));
}

bool IsNineDigits(const std::string& id) {
    return id.size() == 9 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
}

size_t KindIndex(AdKind kind) {
    return static_cast<size_t>(kind);
}

// The overlay of a shown video or interstitial: a full-screen blocker with a countdown, a close
// button and a "learn more" bar. A video under way takes no key but Escape, which asks before it
// closes the video (and its reward with it).
class AdOverlayForm : public UIFormLogic {
public:
    void OnInit(void* userData) override;
    void OnClose(bool isShutdown) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    std::string MainButton() const override { return AskShown() ? "btn_keepWatching" : "btn_close"; }
    bool HoldsEarlyInput() const override { return true; }
    bool OnKey(Key key, KeyMods mods) override;
    bool OnBackKey() override;
    void OnLanguageChanged() override { OnEnable(); }
    bool UsesFocusRing() const override { return !VideoUnderWay() || AskShown(); }

private:
    static bool VideoUnderWay() {
        const SimulatedAdNetwork* sim = SimulatedAdNetwork::Active();
        return sim && sim->IsVideoUnderWay();
    }
    bool AskShown() const { return m_ask.Get() && m_ask->ActiveSelf(); }
    void SetAsk(bool shown);
    void BuildAsk();
    NodeRef m_ask;
    // With advertising switched off, a reward video's card reads "Bonus".
    void OnEnable() override {
        if (Node* label = TryFind("txt_adLabel"); label && label->Text()) {
            // The key goes with the text, so that a change of language keeps the card's word.
            label->Text()->key = Config::GetString("ads.shown", "true") == "false" ? "Ad.Bonus" : "Ad.Label";
            label->SetText(UIManager::Localize(label->Text()->key));
        }
    }
};

}  // namespace

struct SimulatedAdNetwork::Impl {
    uint64_t serial = 0;

    // Worker thread: every callback goes through it. It starts with the first callback, so a game that
    // has none to deliver yet (a start) makes no thread.
    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<std::function<void()>> jobs;
    size_t inFlight = 0;
    bool stopping = false;
    std::atomic<uint64_t> delivered{0};

    // Main thread only from here on.
    struct Event {
        int64_t due;
        uint64_t seq;
        std::function<void()> action;
    };
    std::vector<Event> events;
    uint64_t nextSeq = 0;
    std::vector<std::function<void()>> batch;  // callbacks waiting for the next hand-over

    bool rewardCached = false;
    RewardInfo cachedReward;
    bool interstitialCached = false;

    struct Showing {
        AdKind kind = AdKind::RewardVideo;
        uint64_t token = 0;
        std::shared_ptr<RewardVideoPlayListener> play;
        std::shared_ptr<InterstitialAdListener> interstitial;
        RewardInfo reward;
        int64_t endsAt = 0;  // end of the video's countdown
        bool completed = false;
        int formId = 0;
    };
    std::optional<Showing> showing;
    uint64_t nextToken = 1;

    NodeRef bannerNode;
    uint64_t bannerToken = 0;

    int requests[3] = {0, 0, 0};
    AdSlot lastSlot[3];

    void WorkerLoop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !jobs.empty(); });
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            Guarded("ad SDK callback", job);
            job = nullptr;  // listeners are released here, before the main thread goes on
            {
                std::lock_guard lock(mutex);
                --inFlight;
                delivered.fetch_add(1);
            }
            done.notify_all();
        }
    }

    void Deliver(std::function<void()> callback) { batch.push_back(std::move(callback)); }

    // The checks before any full-screen show: one at a time, and only a loaded ad. On success the
    // loaded ad is consumed (every show needs a new load).
    template <class Listener>
    bool TakeForShow(const std::shared_ptr<Listener>& listener, bool& cached, const char* what) {
        if (showing) {
            Deliver([listener] {
                listener->OnAdShowFailed(AdError::AlreadyShowing, "an ad is already showing");
            });
            return false;
        }
        if (!cached) {
            std::string text = std::string("no ") + what + " is ready";
            Deliver([listener, text] { listener->OnAdShowFailed(AdError::NotReady, text); });
            return false;
        }
        cached = false;
        return true;
    }

    // Hands the batch to the worker and waits until it has delivered all of it.
    void Flush() {
        if (batch.empty()) return;
#ifdef __EMSCRIPTEN__
        // A page has no threads to spare: the callbacks are delivered here, on the main loop, in
        // the order they were made, as the worker would deliver them while this loop waited.
        std::vector<std::function<void()>> now = std::move(batch);
        batch.clear();
        for (auto& job : now) {
            Guarded("ad SDK callback", job);
            job = nullptr;
            delivered.fetch_add(1);
        }
        return;
#endif
        if (!worker.joinable()) worker = std::thread([this] { WorkerLoop(); });
        {
            std::lock_guard lock(mutex);
            for (auto& cb : batch) jobs.push_back(std::move(cb));
            inFlight += batch.size();
        }
        batch.clear();
        wake.notify_one();
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return inFlight == 0; });
    }

    void Schedule(double seconds, std::function<void()> action) {
        events.push_back({Engine::RealTimeMicros() + ToMicros(seconds), nextSeq++, std::move(action)});
    }

    // One frame: run what fell due (in time order, ties in request order), refresh the overlay,
    // then deliver the callbacks.
    void Update() {
        int64_t now = Engine::RealTimeMicros();
        for (;;) {
            auto it = std::min_element(events.begin(), events.end(), [](const Event& a, const Event& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (it == events.end() || it->due > now) break;
            auto action = std::move(it->action);
            events.erase(it);
            Guarded("simulated ad network", action);
        }
        RefreshOverlay(now);
        KeepBannerOnTop();
        Flush();
        // The next event, and the countdown of a video on show, each need a frame at their time.
        for (const Event& e : events) Engine::WakeWithin(e.due - now);
        if (showing && showing->kind == AdKind::RewardVideo && !showing->completed) {
            const int64_t left = showing->endsAt - now;
            Engine::WakeWithin(left > 0 ? (left - 1) % 1000000 + 1 : 0);
        }
    }

    bool CheckSlot(const AdSlot& slot, AdKind kind,
                   const std::function<void(int, const std::string&)>& fail) {
        requests[KindIndex(kind)]++;
        lastSlot[KindIndex(kind)] = slot;
        if (!IsNineDigits(slot.codeId)) {
            Log::Error("ad request refused: the ad-unit id must be nine decimal digits");
            Deliver([fail] { fail(AdError::InvalidSlot, "invalid ad-unit id"); });
            return false;
        }
        if (slot.imageWidth <= 0 || slot.imageHeight <= 0) {
            Log::Error("ad request refused: the accepted image size must be positive");
            Deliver([fail] { fail(AdError::InvalidSlot, "invalid image size"); });
            return false;
        }
        return true;
    }

    // ---- overlay ----

    UIFormLogic* OverlayForm() const {
        if (!showing || !UIManager::HasUIForm(showing->formId)) return nullptr;
        return UIManager::GetUIForm(showing->formId);
    }

    int OpenOverlay(AdKind kind) {
        auto groups = UIManager::GroupNames();
        if (std::find(groups.begin(), groups.end(), kAdGroup) == groups.end()) UIManager::AddGroup(kAdGroup);
        if (!UIManager::IsRegistered(kOverlayForm))
            UIManager::RegisterForm(kOverlayForm, [] { return std::make_unique<AdOverlayForm>(); });
        int id = UIManager::OpenUIForm(kOverlayForm, kAdGroup, false);
        if (auto* form = UIManager::GetUIForm(id)) {
            bool video = kind == AdKind::RewardVideo;
            if (auto* n = form->TryFind("countdown")) n->SetActive(video);
            if (auto* n = form->TryFind("txt_rewardDone")) n->SetActive(false);
        }
        return id;
    }

    void RefreshOverlay(int64_t now) {
        if (!showing || showing->kind != AdKind::RewardVideo) return;
        auto* form = OverlayForm();
        if (!form) return;
        int64_t left = std::max<int64_t>(0, showing->endsAt - now);
        if (auto* n = form->TryFind("txt_countdown"))
            n->SetText(std::to_string(static_cast<int>((left + 999999) / 1000000)));
        if (auto* n = form->TryFind("countdown")) n->SetActive(!showing->completed);
        if (auto* n = form->TryFind("txt_rewardDone")) n->SetActive(showing->completed);
    }

    // Ends the shown ad: the overlay goes and the close callback is reported.
    void FinishShow() {
        if (!showing) return;
        Showing ended = std::move(*showing);
        showing.reset();
        if (UIManager::HasUIForm(ended.formId)) UIManager::CloseUIForm(ended.formId);
        if (ended.play) Deliver([l = ended.play] { l->OnAdClose(); });
        if (ended.interstitial) Deliver([l = ended.interstitial] { l->OnAdClose(); });
    }

    // The player closed the overlay (its button, or the form closed under it).
    void CloseByPlayer() {
        if (!showing) return;
        if (showing->kind == AdKind::RewardVideo && !showing->completed) {
            auto l = showing->play;
            RewardInfo info = showing->reward;
            Deliver([l] { l->OnSkippedVideo(); });
            Deliver([l, info] { l->OnRewardVerify(false, info); });
        }
        FinishShow();
    }

    // ---- banner ----

    void ShowBanner() {
        HideBanner();
        Node* root = UIManager::UIRoot();
        if (!root) return;
        std::unique_ptr<Node> strip = LayoutLoader::Load(kBannerLayout);
        // The strip lives outside any form, so its texts are localized here, once.
        std::function<void(Node*)> localize = [&](Node* node) {
            if (auto* t = node->Text(); t && !t->key.empty()) node->SetText(UIManager::Localize(t->key));
            for (auto& c : node->Children()) localize(c.get());
        };
        localize(strip.get());
        Node* placed = root->AddChild(std::move(strip));
        Arrangements::PlaceAtBottom(kBannerLayout, placed);
        // A tap on the strip is a tap on the ad: nothing the banner hides may react to it.
        placed->SetBlocksInput(true);
        bannerNode = placed->Ref();
    }

    void HideBanner() {
        if (Node* n = bannerNode.Get()) Destroy(n);
        bannerNode = {};
    }

    void KeepBannerOnTop() {
        if (Node* n = bannerNode.Get()) {
            if (n->Parent() && n->SiblingIndex() != static_cast<int>(n->Parent()->ChildCount()) - 1)
                n->SetAsLastSibling();
            Arrangements::PlaceAtBottom(kBannerLayout, n);  // the screen may have turned
        }
    }
};

namespace {

void AdOverlayForm::OnInit(void* userData) {
    (void)userData;
    Bind("btn_close", "CloseAd", [] {
        if (auto* sim = SimulatedAdNetwork::Active()) sim->CloseShownAd();
    });
    Bind("btn_bar", "ClickAdBar", [] {
        if (auto* sim = SimulatedAdNetwork::Active()) sim->ClickAdBar();
    });
    BuildAsk();
}

// "Close the video? Its reward is lost." over the whole overlay, with keep watching first.
void AdOverlayForm::BuildAsk() {
    Node* ask = Root()->CreateChild("ask");
    ask->SetSize(Root()->Size());
    ask->AddImage(Color{0x10, 0x14, 0x18, 0xFF}, 0);
    ask->SetBlocksInput(true);
    Node* panel = ask->CreateChild("ask_panel");
    panel->SetSize({880, 460});
    panel->AddImage(Color{0x2A, 0x36, 0x42, 0xFF}, 24);
    auto text = [](Node* parent, const char* name, const char* key, Vec2 pos, Vec2 size, float fontSize) {
        Node* n = parent->CreateChild(name);
        n->SetLocalPosition(pos);
        n->SetSize(size);
        TextWidget& t = n->AddText(UIManager::Localize(key));
        t.key = key;
        t.fontSize = fontSize;
        t.color = Color{0xF5, 0xF7, 0xFA, 0xFF};
        t.bold = true;
        return n;
    };
    text(panel, "txt_closeAsk", "Ad.CloseAsk", {0, -100}, {820, 160}, 48);
    auto button = [&](const char* name, const char* key, float x, Color color) {
        Node* b = panel->CreateChild(name);
        b->SetLocalPosition({x, 120});
        b->SetSize({380, 120});
        b->AddImage(color, 60);
        b->AddButton();
        text(b, (std::string(name) + "_label").c_str(), key, {0, 0}, {360, 100}, 40);
        return b;
    };
    button("btn_keepWatching", "Ad.CloseNo", -205, Color{0x2F, 0x7F, 0x6A, 0xFF});
    button("btn_closeVideo", "Ad.CloseYes", 205, Color{0x3E, 0x5C, 0x76, 0xFF});
    Bind("btn_keepWatching", "KeepWatching", [this] { SetAsk(false); });
    Bind("btn_closeVideo", "CloseVideo", [] {
        if (auto* sim = SimulatedAdNetwork::Active()) sim->CloseShownAd();
    });
    ask->SetActive(false);
    m_ask = ask->Ref();
}

void AdOverlayForm::SetAsk(bool shown) {
    Node* ask = m_ask.Get();
    if (!ask || ask->ActiveSelf() == shown) return;
    if (shown) {
        ask->SetSize(Root()->Size());  // the screen may have turned since
        ask->SetAsLastSibling();
    }
    ask->SetActive(shown);
}

bool AdOverlayForm::OnKey(Key key, KeyMods mods) {
    (void)key;
    (void)mods;
    // While the video plays every key but Escape goes nowhere; the question takes the ring's keys.
    return VideoUnderWay() && !AskShown();
}

bool AdOverlayForm::OnBackKey() {
    if (VideoUnderWay()) {
        SetAsk(!AskShown());
    } else if (auto* sim = SimulatedAdNetwork::Active()) {
        sim->CloseShownAd();
    }
    return true;
}

void AdOverlayForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    (void)elapseSeconds;
    (void)realElapseSeconds;
    if (AskShown() && !VideoUnderWay()) SetAsk(false);  // the video ended meanwhile: nothing to ask
}

void AdOverlayForm::OnClose(bool isShutdown) {
    (void)isShutdown;
    SetAsk(false);
    if (auto* sim = SimulatedAdNetwork::Active()) sim->OnOverlayClosed(SerialId());
}

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork() : m_impl(std::make_unique<Impl>()) {
    m_impl->serial = s_nextSerial++;
    s_active = this;
    s_activeSerial = m_impl->serial;
    // The updater outlives a replaced network harmlessly: it acts only for the network it was made for.
    uint64_t serial = m_impl->serial;
    Engine::AddUpdater(UpdatePhase::Procedure, [serial](float, float) {
        if (s_active && s_activeSerial == serial) s_active->m_impl->Update();
    });
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    if (s_active == this) {
        s_active = nullptr;
        s_activeSerial = 0;
    }
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    m_impl->wake.notify_all();
    if (m_impl->worker.joinable()) m_impl->worker.join();
}

SimulatedAdNetwork* SimulatedAdNetwork::Active() {
    return s_active;
}

void SimulatedAdNetwork::LoadRewardVideoAd(const AdSlot& slot,
                                           std::shared_ptr<RewardVideoLoadListener> listener) {
    auto& impl = *m_impl;
    if (!listener) {
        Log::Error("reward video request without a load listener");
        return;
    }
    auto fail = [listener](int code, const std::string& msg) { listener->OnError(code, msg); };
    if (!impl.CheckSlot(slot, AdKind::RewardVideo, fail)) return;
    FillMode mode = ReadMode();
    ErrorStage error = ReadErrorStage();
    RewardInfo info{slot.rewardName, slot.rewardAmount};
    impl.Schedule(ReadSeconds("ads.load_delay", 0.5), [this, listener, mode, error, info] {
        auto& impl = *m_impl;
        if (mode == FillMode::NoFill) {
            impl.Deliver([listener] { listener->OnError(AdError::NoFill, "no ad to show"); });
            return;
        }
        if (error == ErrorStage::Load) {
            impl.Deliver(
                [listener] { listener->OnError(AdError::NetworkError, "network error while loading"); });
            return;
        }
        impl.rewardCached = true;
        impl.cachedReward = info;
        impl.Deliver([listener] { listener->OnRewardVideoAdLoad(); });
        impl.Deliver([listener] { listener->OnRewardVideoCached(); });
    });
}

bool SimulatedAdNetwork::IsRewardVideoReady() const {
    return m_impl->rewardCached && !m_impl->showing;
}

void SimulatedAdNetwork::ShowRewardVideoAd(std::shared_ptr<RewardVideoPlayListener> listener) {
    auto& impl = *m_impl;
    if (!listener) {
        Log::Error("reward video shown without a play listener");
        return;
    }
    if (!impl.TakeForShow(listener, impl.rewardCached, "reward video")) return;
    ErrorStage error = ReadErrorStage();
    double showDelay = ReadSeconds("ads.show_delay", 0.1);
    if (error == ErrorStage::Show) {
        impl.Schedule(showDelay, [this, listener] {
            m_impl->Deliver([listener] {
                listener->OnAdShowFailed(AdError::ShowFailed, "the video could not be shown");
            });
        });
        return;
    }
    double videoSeconds = ReadSeconds("ads.video_seconds", 5);
    bool autoClose = Config::GetBool("ads.auto_close", true);
    FillMode mode = ReadMode();

    Impl::Showing show;
    show.kind = AdKind::RewardVideo;
    show.token = impl.nextToken++;
    show.play = listener;
    show.reward = impl.cachedReward;
    show.endsAt = Engine::RealTimeMicros() + ToMicros(videoSeconds);
    impl.showing = std::move(show);
    impl.showing->formId = impl.OpenOverlay(AdKind::RewardVideo);
    impl.RefreshOverlay(Engine::RealTimeMicros());
    uint64_t token = impl.showing->token;
    auto current = [this, token] { return m_impl->showing && m_impl->showing->token == token; };

    impl.Schedule(showDelay, [this, listener, error, current] {
        if (!current()) return;
        m_impl->Deliver([listener] { listener->OnAdShow(); });
        if (error == ErrorStage::Render)
            m_impl->Deliver(
                [listener] { listener->OnRenderFail(AdError::RenderFail, "template render failed"); });
    });
    if (error == ErrorStage::Video) {
        impl.Schedule(videoSeconds / 2, [this, listener, current] {
            if (!current()) return;
            m_impl->Deliver(
                [listener] { listener->OnVideoError(AdError::VideoError, "the video stopped playing"); });
            m_impl->FinishShow();
        });
    }
    impl.Schedule(videoSeconds, [this, listener, current, mode, autoClose] {
        if (!current()) return;
        auto& impl = *m_impl;
        impl.showing->completed = true;
        RewardInfo info = impl.showing->reward;
        bool verified = mode != FillMode::Unverified;
        impl.Deliver([listener] { listener->OnVideoComplete(); });
        impl.Deliver([listener, verified, info] { listener->OnRewardVerify(verified, info); });
        if (autoClose) impl.FinishShow();
    });
}

void SimulatedAdNetwork::LoadBannerAd(const AdSlot& slot, std::shared_ptr<BannerAdListener> listener) {
    auto& impl = *m_impl;
    auto fail = [listener](int code, const std::string& msg) {
        if (listener) listener->OnError(code, msg);
    };
    if (!impl.CheckSlot(slot, AdKind::Banner, fail)) return;
    FillMode mode = ReadMode();
    ErrorStage error = ReadErrorStage();
    double seconds = ReadSeconds("ads.banner_seconds", 30);
    impl.Schedule(ReadSeconds("ads.load_delay", 0.5), [this, listener, mode, error, seconds] {
        auto& impl = *m_impl;
        if (mode == FillMode::NoFill || error == ErrorStage::Load) {
            if (listener) {
                int code = mode == FillMode::NoFill ? AdError::NoFill : AdError::NetworkError;
                impl.Deliver([listener, code] { listener->OnError(code, "no banner to show"); });
            }
            return;
        }
        // Switched off while it loaded (the player's setting): nothing shows.
        if (Config::GetString("ads.shown", "true") == "false") {
            if (listener)
                impl.Deliver([listener] { listener->OnError(AdError::NoFill, "advertising is off"); });
            return;
        }
        impl.ShowBanner();
        uint64_t token = ++impl.bannerToken;
        if (listener) impl.Deliver([listener] { listener->OnAdShow(); });
        if (seconds > 0) {
            impl.Schedule(seconds, [this, listener, token] {
                auto& impl = *m_impl;
                if (impl.bannerToken != token || !impl.bannerNode) return;
                impl.HideBanner();
                if (listener) impl.Deliver([listener] { listener->OnAdClose(); });
            });
        }
    });
}

void SimulatedAdNetwork::LoadFullScreenInterstitialAd(const AdSlot& slot,
                                                      std::shared_ptr<InterstitialAdListener> listener) {
    auto& impl = *m_impl;
    if (!listener) {
        Log::Error("interstitial request without a listener");
        return;
    }
    auto fail = [listener](int code, const std::string& msg) { listener->OnError(code, msg); };
    if (!impl.CheckSlot(slot, AdKind::Interstitial, fail)) return;
    FillMode mode = ReadMode();
    ErrorStage error = ReadErrorStage();
    impl.Schedule(ReadSeconds("ads.load_delay", 0.5), [this, listener, mode, error] {
        auto& impl = *m_impl;
        if (mode == FillMode::NoFill) {
            impl.Deliver([listener] { listener->OnError(AdError::NoFill, "no ad to show"); });
            return;
        }
        if (error == ErrorStage::Load) {
            impl.Deliver(
                [listener] { listener->OnError(AdError::NetworkError, "network error while loading"); });
            return;
        }
        impl.interstitialCached = true;
        impl.Deliver([listener] { listener->OnFullScreenAdLoad(); });
    });
}

bool SimulatedAdNetwork::IsInterstitialReady() const {
    return m_impl->interstitialCached && !m_impl->showing;
}

void SimulatedAdNetwork::ShowFullScreenInterstitialAd(std::shared_ptr<InterstitialAdListener> listener) {
    auto& impl = *m_impl;
    if (!listener) {
        Log::Error("interstitial shown without a listener");
        return;
    }
    if (!impl.TakeForShow(listener, impl.interstitialCached, "interstitial")) return;
    ErrorStage error = ReadErrorStage();
    double showDelay = ReadSeconds("ads.show_delay", 0.1);
    if (error == ErrorStage::Show) {
        impl.Schedule(showDelay, [this, listener] {
            m_impl->Deliver([listener] {
                listener->OnAdShowFailed(AdError::ShowFailed, "the interstitial could not be shown");
            });
        });
        return;
    }
    Impl::Showing show;
    show.kind = AdKind::Interstitial;
    show.token = impl.nextToken++;
    show.interstitial = listener;
    impl.showing = std::move(show);
    impl.showing->formId = impl.OpenOverlay(AdKind::Interstitial);
    uint64_t token = impl.showing->token;
    auto current = [this, token] { return m_impl->showing && m_impl->showing->token == token; };
    impl.Schedule(showDelay, [this, listener, current] {
        if (current()) m_impl->Deliver([listener] { listener->OnAdShow(); });
    });
    double seconds = ReadSeconds("ads.interstitial_seconds", 5);
    if (seconds > 0) {
        impl.Schedule(seconds, [this, current] {
            if (current()) m_impl->FinishShow();
        });
    }
}

bool SimulatedAdNetwork::IsShowing() const {
    return m_impl->showing.has_value();
}

bool SimulatedAdNetwork::IsShowing(AdKind kind) const {
    return m_impl->showing && m_impl->showing->kind == kind;
}

bool SimulatedAdNetwork::IsVideoUnderWay() const {
    return m_impl->showing && m_impl->showing->kind == AdKind::RewardVideo && !m_impl->showing->completed;
}

float SimulatedAdNetwork::SecondsLeft() const {
    if (!m_impl->showing || m_impl->showing->kind != AdKind::RewardVideo) return 0;
    int64_t left = m_impl->showing->endsAt - Engine::RealTimeMicros();
    return left > 0 ? static_cast<float>(left) / 1e6f : 0.0f;
}

void SimulatedAdNetwork::CloseShownAd() {
    m_impl->CloseByPlayer();
}

void SimulatedAdNetwork::OnOverlayClosed(int formId) {
    auto& impl = *m_impl;
    // Closed by someone else (all forms closing): the ad ends as if the player had closed it.
    if (!impl.showing || impl.showing->formId != formId) return;
    impl.showing->formId = 0;
    impl.CloseByPlayer();
}

void SimulatedAdNetwork::ClickAdBar() {
    auto& impl = *m_impl;
    if (impl.showing && impl.showing->play)
        impl.Deliver([l = impl.showing->play] { l->OnAdVideoBarClick(); });
}

Node* SimulatedAdNetwork::BannerNode() const {
    return m_impl->bannerNode.Get();
}

void SimulatedAdNetwork::HideBanner() {
    ++m_impl->bannerToken;  // a pending time-out of the strip finds nothing to take down
    m_impl->HideBanner();
}

bool SimulatedAdNetwork::IsBannerShown() const {
    return static_cast<bool>(m_impl->bannerNode);
}

std::vector<std::pair<std::string, const Node*>> SimulatedAdNetwork::OverlaysOnScreen() const {
    std::vector<std::pair<std::string, const Node*>> out;
    if (const Node* banner = m_impl->bannerNode.Get(); banner && banner->ActiveInHierarchy())
        out.emplace_back("banner", banner);
    if (const UIFormLogic* form = m_impl->OverlayForm();
        form && form->Root() && form->Root()->ActiveInHierarchy())
        out.emplace_back(m_impl->showing->kind == AdKind::RewardVideo ? "video" : "interstitial",
                         form->Root());
    return out;
}

int SimulatedAdNetwork::RequestCount(AdKind kind) const {
    return m_impl->requests[KindIndex(kind)];
}

const AdSlot& SimulatedAdNetwork::LastSlot(AdKind kind) const {
    return m_impl->lastSlot[KindIndex(kind)];
}

size_t SimulatedAdNetwork::PendingEventCount() const {
    return m_impl->events.size();
}

uint64_t SimulatedAdNetwork::DeliveredCallbackCount() const {
    return m_impl->delivered.load();
}

}  // namespace numerge::platform
