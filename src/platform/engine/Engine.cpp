/*
 * Drives the game frame by frame on one process-wide EngineState, which the static Engine and
 * ProcessReset methods share. The Post methods merely queue input; RunFrame advances the clock,
 * delivers that queue through DeliverInput, steps updaters, forms, tweens and scheduled work, then
 * calls the draw hook. Updaters and listeners are held by shared pointer with a removed flag, so
 * callbacks may add or remove them while a pass is under way. Callbacks go through Guarded, so one
 * that throws is logged and the pass goes on. There is no locking: the state belongs to the main
 * thread.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/engine/Arrangement.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Guard.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Log.h"

namespace numerge::platform {

namespace {

struct UpdaterEntry {
    int id;
    UpdatePhase phase;
    Engine::Updater fn;
    // Set when the updater is taken off the list; a run whose snapshot still points here checks it
    // before calling.
    bool removed = false;
};

template <class F>
struct Listener {
    int id;
    F fn;
    bool removed = false;
};

struct EngineState {
    bool hasFocus = true;
    bool shutDown = false;
    // One counter serves updaters and all listener lists, so an id names a single registration.
    // Reset leaves it running, so an id kept from before a reset cannot hit a newer entry.
    int nextId = 1;
    std::vector<std::shared_ptr<UpdaterEntry>> updaters;
    std::vector<UpdaterEntry*> updaterBatch;  // RunUpdaters' snapshot, reused
    // Updaters removed while a run's snapshot points at them, let go when the outermost run ends.
    std::vector<std::shared_ptr<UpdaterEntry>> retiredUpdaters;
    bool runningUpdaters = false;
    // Events wait here until the next DeliverInput swaps them out.
    std::vector<InputEvent> input;
    std::vector<std::shared_ptr<Listener<std::function<void(bool)>>>> focusListeners;
    std::vector<std::shared_ptr<Listener<std::function<void(Key)>>>> keyListeners;
    std::vector<std::shared_ptr<Listener<std::function<void()>>>> shutdownListeners;
    std::vector<std::shared_ptr<Listener<std::function<void(bool)>>>> muteListeners;
    KeyMods currentMods;
    bool quitRequested = false;
    bool muted = false;
    bool soundDevice = true;
    Vec2 screen{kDesignWidth, kDesignHeight};
    std::map<std::string, int> sounds;
    std::function<void(const std::string&)> soundPlayer;
    std::function<void()> draw;
    std::function<void(const FrameInputs&)> frameObserver;
    // A NodeRef rather than a bare pointer, since the node may be destroyed between the tap and
    // the question.
    NodeRef lastTap;
    std::vector<std::function<void()>> resets;
};

// Built on first use, so registrations made during static initialisation already find it, and
// never deleted, so calls from static destructors still do.
EngineState& S() {
    static EngineState* state = new EngineState;
    return *state;
}

template <class V>
void MarkRemoved(V& list, int id) {
    // The flag comes before the erase: passes over a copied list share these entries and learn of
    // the removal only through it.
    for (auto& l : list)
        if (l->id == id) l->removed = true;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& l) { return l->id == id; }),
               list.end());
}

[[gnu::noinline]] void RunUpdatersNow(UpdatePhase phase, float dt, float realDt) {
    // A snapshot: updaters added now start next frame; removed ones stop at once. The snapshot's
    // storage is kept from frame to frame (a frame run from inside an updater takes its own).
    EngineState& s = S();
    std::vector<UpdaterEntry*> nested;
    // A nested run must not clear the batch that the outer loop is still walking, so it fills its
    // own vector.
    auto& batch = s.runningUpdaters ? nested : s.updaterBatch;
    batch.clear();
    // The raw pointers stay good if an updater adds another: the list may grow and be sorted, but
    // the entries themselves stay where they are on the heap. The snapshot covers one phase, so a
    // later phase sees what was added during this one.
    for (const auto& u : s.updaters)  // kept in phase order
        if (u->phase == phase) batch.push_back(u.get());
    const bool outer = !s.runningUpdaters;
    s.runningUpdaters = true;
    for (UpdaterEntry* u : batch) {
        // Tested right before the call, because an earlier updater in this batch may have removed
        // this one.
        if (u->removed || !u->fn) continue;
        Guarded("Update", [&] { u->fn(dt, realDt); });
    }
    batch.clear();
    // Only the outermost run may free retired entries; an inner run doing so would leave the outer
    // batch with dangling pointers. Guarded lets no exception out, so this point is reached even
    // when an updater throws.
    if (outer) {
        s.runningUpdaters = false;
        s.retiredUpdaters.clear();
    }
}

void RunUpdaters(UpdatePhase phase, float dt, float realDt) {
    if (!S().updaters.empty()) RunUpdatersNow(phase, dt, realDt);
}

void DeliverInput() {
    EngineState& s = S();
    std::vector<InputEvent> events;
    // Swapping empties the queue first, so input posted by a handler goes to the next delivery
    // instead of growing the list being walked.
    events.swap(s.input);
    for (const auto& e : events) {
        switch (e.kind) {
            case InputEvent::Tap: {
                Node* took = nullptr;
                Guarded("Tap", [&] {
                    UIManager::PointerUsed();
                    took = UIManager::DispatchTap(e.point);
                });
                // If the dispatch throws, took is still null and the previous tap's target is
                // forgotten all the same.
                s.lastTap = NodeRef(took);
                break;
            }
            case InputEvent::KeyPress: {
                // Set before the listeners run, so that CurrentKeyMods answers for this key, and
                // cleared once the key is done.
                s.currentMods = e.mods;
                // What the key's listeners open (the menu on F1) is the player's doing too.
                UIManager::BeginPlayerInput();
                // A copy of the list: a listener may add or remove listeners without upsetting the
                // loop. One added now first hears the next key, and one removed now is skipped by
                // its flag.
                auto batch = s.keyListeners;
                for (auto& l : batch)
                    if (!l->removed && l->fn) Guarded("Key listener", [&] { l->fn(e.key); });
                if (e.key == Key::Q && e.mods.ctrl) {
                    // Ctrl+Q only raises the flag here and is not passed to the forms; Escape
                    // likewise goes to the back key handling instead of DispatchKey.
                    s.quitRequested = true;
                } else if (e.key == Key::Escape) {
                    Guarded("Back key", [] { UIManager::DispatchBackKey(); });
                } else {
                    // M switches the sound wherever the player is; the game still hears the key (to
                    // say so).
                    if (e.key == Key::M && !e.mods.ctrl) Engine::SetSoundMuted(!s.muted);
                    Guarded("Key", [&] { UIManager::DispatchKey(e.key, e.mods); });
                }
                // Must pair with BeginPlayerInput. A throwing listener or form cannot skip it, as
                // Guarded swallows the exception.
                UIManager::EndPlayerInput();
                s.currentMods = {};
                break;
            }
            case InputEvent::FocusChange: {
                // Updated before the listeners are told, so HasFocus agrees with the value they
                // receive.
                s.hasFocus = e.focus;
                auto batch = s.focusListeners;
                for (auto& l : batch)
                    if (!l->removed && l->fn) Guarded("Focus listener", [&] { l->fn(e.focus); });
                break;
            }
        }
    }
}

}  // namespace

void Engine::RunFrame(int64_t realDeltaMicros) {
    EngineState& s = S();
    // The clock gets the elapsed time as passed in and returns the game time step, which drives
    // the tweens below; the clamped value is what the observer sees.
    const int64_t gameDelta = Clock::BeginFrame(realDeltaMicros);
    realDeltaMicros = std::max<int64_t>(0, realDeltaMicros);
    const float dt = Clock::DeltaTime();
    const float realDt = Clock::UnscaledDeltaTime();

    // Runs before DeliverInput because that empties s.input. The observer gets a pointer to the
    // live queue, so it must copy the events it wants to keep.
    if (s.frameObserver)
        Guarded("Frame observer", [&] {
            s.frameObserver(
                FrameInputs{Clock::FrameCount(), realDeltaMicros, Clock::IsSuspended(), s.screen, &s.input});
        });
    DeliverInput();
    RunUpdaters(UpdatePhase::Procedure, dt, realDt);
    RunUpdaters(UpdatePhase::StateMachines, dt, realDt);
    Guarded("Forms update", [&] { UIManager::Update(dt, realDt); });
    RunUpdaters(UpdatePhase::TimerService, dt, realDt);
    Guarded("Tweens", [&] { TweenEngine::Update(gameDelta); });
    Guarded("Delayed calls", [&] { Scheduler::RunDueCalls(Clock::GameTimeMicros()); });
    Guarded("Routines", [&] { Scheduler::ResumeRoutines(Clock::GameTimeMicros()); });
    SceneGraph::FlushDestroyed();
    if (s.draw) {
        // A copy, so the hook may replace itself through SetDrawHook without destroying the
        // function that is running.
        auto draw = s.draw;
        Guarded("Draw", draw);
    }
}

int64_t Engine::IdleMicros() {
    EngineState& s = S();
    // A wake request, queued input or a running tween needs the next frame at once.
    if (Clock::Woken() || !s.input.empty() || TweenEngine::ActiveCount() > 0) return 0;
    const int64_t wakeAt = Clock::WakeAt(), now = Clock::RealTimeMicros();
    // A negative wakeAt means no wake is asked for and gives -1; a moment already past gives 0.
    int64_t wait = wakeAt < 0 ? -1 : std::max<int64_t>(0, wakeAt - now);
    // Delayed calls and routines wait in game time, which stands still while suspended or paused.
    const double scale = Clock::TimeScale();
    if (!Clock::IsSuspended() && scale > 0) {
        const int64_t game = Scheduler::NextDueMicros(Clock::GameTimeMicros());
        if (game >= 0) {
            // Turns game time into real time, rounded up so the frame does not come before the
            // call is due. At scale 0.5, 500000 game microseconds take 1000000 real ones; at scale
            // 3, 100 take 34, since 33 would give only 99.
            const auto real = static_cast<int64_t>(std::ceil(static_cast<double>(game) / scale));
            if (wait < 0 || real < wait) wait = real;
        }
    }
    return wait;
}

int Engine::AddUpdater(UpdatePhase phase, Updater updater) {
    EngineState& s = S();
    int id = s.nextId++;
    // Appended and then sorted stably: with phases 0 and 2 present, a new phase 0 entry ends up
    // between them, after the older phase 0 one. RunUpdatersNow relies on this order within a
    // phase.
    s.updaters.push_back(std::make_shared<UpdaterEntry>(UpdaterEntry{id, phase, std::move(updater)}));
    // Phase order, then registration order.
    std::stable_sort(s.updaters.begin(), s.updaters.end(), [](const auto& a, const auto& b) {
        return static_cast<int>(a->phase) < static_cast<int>(b->phase);
    });
    return id;
}

void Engine::RemoveUpdater(int id) {
    EngineState& s = S();
    // Keeps a reference before MarkRemoved drops the list's own, since the running snapshot holds
    // bare pointers, perhaps to the very updater making this call.
    if (s.runningUpdaters)
        for (const auto& u : s.updaters)
            if (u->id == id) s.retiredUpdaters.push_back(u);
    MarkRemoved(s.updaters, id);
}

void Engine::PostTap(Vec2 designPoint) {
    S().input.push_back({InputEvent::Tap, designPoint, Key::Other, false, {}});
}
void Engine::PostKey(Key key, KeyMods mods) {
    S().input.push_back({InputEvent::KeyPress, {}, key, false, mods});
}

KeyMods Engine::CurrentKeyMods() {
    return S().currentMods;
}

void Engine::RequestQuit() {
    S().quitRequested = true;
}

bool Engine::QuitRequested() {
    return S().quitRequested;
}

void Engine::SetSoundMuted(bool muted) {
    EngineState& s = S();
    // Listeners hear changes only, so setting the present value again is silent.
    if (s.muted == muted) return;
    s.muted = muted;
    auto batch = s.muteListeners;
    for (auto& l : batch)
        if (!l->removed && l->fn) Guarded("Mute listener", [&] { l->fn(muted); });
}

bool Engine::SoundMuted() {
    return S().muted;
}

void Engine::SetSoundDevice(bool available) {
    S().soundDevice = available;
}

bool Engine::HasSoundDevice() {
    return S().soundDevice;
}

int Engine::AddMuteListener(std::function<void(bool)> listener) {
    EngineState& s = S();
    int id = s.nextId++;
    s.muteListeners.push_back(std::make_shared<Listener<std::function<void(bool)>>>(
        Listener<std::function<void(bool)>>{id, std::move(listener)}));
    return id;
}
void Engine::PostFocus(bool hasFocus) {
    S().input.push_back({InputEvent::FocusChange, {}, Key::Other, hasFocus, {}});
}
void Engine::PostInput(const InputEvent& event) {
    S().input.push_back(event);
}
void Engine::DiscardInput() {
    S().input.clear();
}
void Engine::SetFrameObserver(std::function<void(const FrameInputs&)> observer) {
    S().frameObserver = std::move(observer);
}

bool Engine::HasFocus() {
    return S().hasFocus;
}

int Engine::AddFocusListener(std::function<void(bool)> listener) {
    EngineState& s = S();
    int id = s.nextId++;
    s.focusListeners.push_back(std::make_shared<Listener<std::function<void(bool)>>>(
        Listener<std::function<void(bool)>>{id, std::move(listener)}));
    return id;
}

int Engine::AddKeyListener(std::function<void(Key)> listener) {
    EngineState& s = S();
    int id = s.nextId++;
    s.keyListeners.push_back(std::make_shared<Listener<std::function<void(Key)>>>(
        Listener<std::function<void(Key)>>{id, std::move(listener)}));
    return id;
}

void Engine::RemoveListener(int id) {
    EngineState& s = S();
    // The caller does not say which kind of listener the id belongs to; ids are unique across the
    // lists, so at most one of these finds it.
    MarkRemoved(s.focusListeners, id);
    MarkRemoved(s.keyListeners, id);
    MarkRemoved(s.shutdownListeners, id);
    MarkRemoved(s.muteListeners, id);
}

Node* Engine::LastTapTarget() {
    return S().lastTap.Get();
}

int Engine::AddShutdownListener(std::function<void()> listener) {
    EngineState& s = S();
    int id = s.nextId++;
    s.shutdownListeners.push_back(std::make_shared<Listener<std::function<void()>>>(
        Listener<std::function<void()>>{id, std::move(listener)}));
    return id;
}

void Engine::Shutdown() {
    EngineState& s = S();
    if (s.shutDown) return;
    // Set before the listeners run, so a listener that calls Shutdown again returns at once. Only
    // Reset lowers it.
    s.shutDown = true;
    auto batch = s.shutdownListeners;
    for (auto& l : batch)
        if (!l->removed && l->fn) Guarded("Shutdown listener", l->fn);
    // Comes after the listeners, so they run before this closes the forms.
    Guarded("Closing forms", [] { UIManager::CloseAll(true); });
}

bool Engine::IsShutDown() {
    return S().shutDown;
}

Vec2 Engine::ScreenSize() {
    return S().screen;
}
void Engine::SetScreenSize(Vec2 pixels) {
    S().screen = pixels;
    Arrangements::OnScreenSize(pixels);
}

void Engine::PlaySound(const std::string& name) {
    EngineState& s = S();
    // Counted before the player is looked at, so a request counts even when no player is
    // installed.
    ++s.sounds[name];
    if (s.soundPlayer) {
        auto player = s.soundPlayer;
        Guarded("Sound", [&] { player(name); });
    }
}

int Engine::SoundCount(const std::string& name) {
    auto it = S().sounds.find(name);
    // Looked up with find, since indexing would add an entry for a name that was merely asked
    // about.
    return it == S().sounds.end() ? 0 : it->second;
}

void Engine::SetSoundPlayer(std::function<void(const std::string&)> player) {
    S().soundPlayer = std::move(player);
}

void Engine::SetDrawHook(std::function<void()> draw) {
    S().draw = std::move(draw);
}

void Engine::Reset() {
    EngineState& s = S();
    // Forms first: their teardown may still talk to the scheduler and the listeners.
    Arrangements::Reset();
    UIManager::Reset();
    TweenEngine::KillAll();
    Scheduler::Clear();
    SceneGraph::FlushDestroyed();
    Clock::Reset();
    s.hasFocus = true;
    s.shutDown = false;
    for (auto& u : s.updaters) u->removed = true;
    // As in RemoveUpdater: a reset called from inside an updater must keep the entries alive until
    // the outermost run ends.
    if (s.runningUpdaters)
        s.retiredUpdaters.insert(s.retiredUpdaters.end(), s.updaters.begin(), s.updaters.end());
    s.updaters.clear();
    s.input.clear();
    s.frameObserver = nullptr;
    // Flagged as well as cleared, for a delivery in progress may hold its own copy of the list.
    for (auto& l : s.focusListeners) l->removed = true;
    for (auto& l : s.keyListeners) l->removed = true;
    for (auto& l : s.shutdownListeners) l->removed = true;
    s.focusListeners.clear();
    s.keyListeners.clear();
    s.shutdownListeners.clear();
    for (auto& l : s.muteListeners) l->removed = true;
    s.muteListeners.clear();
    s.currentMods = {};
    s.quitRequested = false;
    // Assigned directly, not through SetSoundMuted, so no listener is told; the mute listeners are
    // gone by now anyway.
    s.muted = false;
    s.screen = {kDesignWidth, kDesignHeight};
    s.sounds.clear();
    s.lastTap = NodeRef();
    // The sound player and the draw hook belong to the backend, which outlives a simulated restart.
}

void ProcessReset::Register(std::function<void()> reset) {
    S().resets.push_back(std::move(reset));
}

size_t ProcessReset::Pending() {
    return S().resets.size();
}

void ProcessReset::RunAll() {
    std::vector<std::function<void()>> resets;
    // Taken out first, so a registration is used once, and one made while the resets run waits for
    // the next RunAll.
    resets.swap(S().resets);
    for (auto& r : resets)
        if (r) Guarded("Process reset", r);
    // Last, so the resets above still find the engine's listeners and queues in place.
    Engine::Reset();
}

}  // namespace numerge::platform
