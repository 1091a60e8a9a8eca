// The window loop's parts without a display: sounds through the mixer on the dummy audio driver,
// the engine hooks of the window (drawing on demand, nothing while minimised, F11 / M, closing), and
// the desktop command line.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "SdlFixture.h"
#include "platform/engine/Tween.h"
#include "platform/sdl/Audio.h"
#include "platform/sdl/GameWindow.h"
#include "platform/services/Log.h"

namespace numerge::platform::sdl::testing {
namespace {

// Plays sounds and runs a game window without a display, then checks what came of it through
// counters and states, not by ear or eye. The audio tests move the asset root to the build's
// folder where they need real sounds, open a mixer of their own and step it with made-up times
// passed to Update and WaitMicros. The window tests put a GameWindow over an offscreen display and
// a one-page form, advance it with harness frames or its own StartUp and Step, and count the
// pictures drawn.
class AudioTest : public SdlTest {};

TEST_F(AudioTest, TheMergeSoundPlaysUnlessMutedAndUnknownSoundsAreReportedOnce) {
    UseBuildAssets();
    LogCapture log;
    Audio audio;
    ASSERT_TRUE(audio.Open()) << "SDL_AUDIODRIVER=dummy gives a device";
    EXPECT_TRUE(audio.Play("merge"));
    EXPECT_TRUE(audio.Play("merge"));  // overlapping plays
    audio.SetMuted(true);
    EXPECT_FALSE(audio.Play("merge"));
    audio.SetMuted(false);
    // Only the two plays made while unmuted count; the muted one was refused.
    EXPECT_EQ(audio.PlayedCount(), 2);
    EXPECT_FALSE(audio.Play("no_such_sound"));
    EXPECT_FALSE(audio.Play("no_such_sound"));
    EXPECT_FALSE(audio.Play("../Fonts/wqy-microhei"));  // names stay inside the sounds folder
    // Two warnings for three failed plays: one for both tries of "no_such_sound", one for the path
    // that leaves the folder.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Sound 'no_such_sound' could not be loaded"));
}

TEST_F(AudioTest, TheDeviceRunsOnlyWhileASoundPlaysAndWakesForTheNextOne) {
    UseBuildAssets();
    LogCapture log;
    Audio audio;
    ASSERT_TRUE(audio.Open());
    EXPECT_EQ(audio.State(), Audio::Device::Closed);  // nothing to play yet: no device thread
    EXPECT_EQ(audio.WaitMicros(0), -1);
    // 44100 * 16 / 100 = 7056 frames. Multiplying first keeps the integer division exact.
    const uint64_t soundFrames = 44100 * 16 / 100;  // merge.wav lasts 0.16 s
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The count is compared as a difference, so frames mixed in round one cannot satisfy round
        // two.
        const uint64_t before = audio.MixedFrames();
        ASSERT_TRUE(audio.Play("merge"));
        EXPECT_EQ(audio.State(), Audio::Device::Playing);
        EXPECT_GT(audio.WaitMicros(0), 0);
        // The dummy driver plays in real time; the frame loop looks in now and then.
        int64_t now = 0;
        // At most 300 steps of 10 ms, about 3 s for a 0.16 s sound: a device that never pauses
        // fails the assertion below instead of hanging the test.
        for (int i = 0; i < 300 && audio.State() == Audio::Device::Playing; ++i) {
            SDL_Delay(10);
            // The time handed to Update is counted, not read from a clock, so the linger checks
            // below can hit exact microseconds.
            now += 10000;
            audio.Update(now);
        }
        ASSERT_EQ(audio.State(), Audio::Device::Paused) << "paused once the sound ended";
        EXPECT_GE(audio.MixedFrames() - before, soundFrames);
        const uint64_t mixed = audio.MixedFrames();
        SDL_Delay(60);
        EXPECT_EQ(audio.MixedFrames(), mixed) << "a paused device mixes nothing";
        // The pause was noted at this same time, so the whole linger is still to come.
        EXPECT_EQ(audio.WaitMicros(now), Audio::kLingerMicros);
        // One microsecond short of the linger the device stays paused; at exactly the linger it
        // closes.
        audio.Update(now + Audio::kLingerMicros - 1);
        EXPECT_EQ(audio.State(), Audio::Device::Paused);
        audio.Update(now + Audio::kLingerMicros);
        EXPECT_EQ(audio.State(), Audio::Device::Closed) << "closed after the linger";
        EXPECT_EQ(audio.WaitMicros(now), -1);
    }
    // A sound cut short by muting lets the device pause at once.
    ASSERT_TRUE(audio.Play("merge"));
    // No delay lies between the play and the mute, so the 0.16 s sound cannot have run out by
    // itself: the pause must come from muting.
    audio.SetMuted(true);
    audio.Update(0);
    EXPECT_EQ(audio.State(), Audio::Device::Paused);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// Sets environment variables for one test and puts them back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        const char* before = std::getenv(name);
        m_had = before != nullptr;
        if (m_had) m_before = before;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_had)
            setenv(m_name, m_before.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_before;
};

TEST_F(AudioTest, WithoutAnAudioDeviceTheGameGoesOnSilently) {
    LogCapture log;
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        Audio audio;
        EXPECT_FALSE(audio.Open());
        EXPECT_FALSE(audio.Play("merge"));
        EXPECT_FALSE(audio.Play("merge"));
        audio.Update(0);
        EXPECT_EQ(audio.State(), Audio::Device::Closed);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No sound"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

// ALSA's null device (the default of many virtual machines and containers) takes sound as fast as it
// is given: SDL's device thread would call the mixer without pause for as long as the device is open.
TEST_F(AudioTest, ADeviceThatDoesNotBlockIsFedAtThePaceItPlaysAndThenClosed) {
    UseBuildAssets();
    const auto home = std::filesystem::temp_directory_path() / ("numerge-alsa-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    std::ofstream(home / ".asoundrc") << "pcm.!default { type null }\n";
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
        ScopedEnv where("HOME", home.string());
        LogCapture log;
        Audio audio;
        audio.SetLinger(Audio::kLingerMicros * 100);  // only the device's own pace may close it
        ASSERT_TRUE(audio.Open()) << "ALSA's null device opens like any other";
        const auto start = std::chrono::steady_clock::now();
        const auto since = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        ASSERT_TRUE(audio.Play("merge"));
        int64_t now = 0;
        while (audio.State() != Audio::Device::Closed && since() < 30) {
            SDL_Delay(10);
            now += 10000;
            audio.Update(now);
        }
        audio.Settle();
        const double seconds = since();
        EXPECT_EQ(audio.State(), Audio::Device::Closed) << "closed for not keeping time";
        EXPECT_FALSE(audio.DeviceOpen());
        EXPECT_GE(audio.MixedFrames(), 44100u * 16 / 100) << "the sound was mixed whole";
        // A device playing in real time asks for a buffer of 1024 frames every 23 ms.
        EXPECT_LE(static_cast<double>(audio.Callbacks()), seconds * 44100 / 1024 + 10)
            << "the mixer ran ahead of the clock";
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "takes sound faster than it can play it"));
        EXPECT_FALSE(audio.Play("merge")) << "silent from now on";
        audio.Update(now + 10000);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "said once";
    }
    std::filesystem::remove_all(home);
}

// A GameWindow on an offscreen display, driven frame by frame through the harness.
class GameWindowTest : public SdlTest {
protected:
    // The order matters: the layout is written and the form opened while the root is still the
    // test's own folder, and only then does the root move to the build's assets, which the window
    // needs for its font and sounds.
    void SetUp() override {
        SdlTest::SetUp();
        WriteLayout("Page", R"({"size": [1080, 1920], "image": {"color": "#FFFFFF"},
            "children": [{"name": "txt", "size": [600, 100], "text": {"value": "03:00", "color": "#000000"}}]})");
        UIManager::RegisterForm("Page", [] { return std::make_unique<UIFormLogic>(); });
        m_id = UIManager::OpenUIForm("Page", "UIWindow", false);
        std::string error;
        auto display = Display::Offscreen(540, 960, error);
        UseBuildAssets();
        window = std::make_unique<GameWindow>(std::move(display), true);
        window->OpenSound();
    }
    // The window goes first, while the harness whose frames it hooks into still exists.
    void TearDown() override {
        window.reset();
        SdlTest::TearDown();
    }
    // Looked up afresh on each call, because a test may close the form and open another under a
    // new id. The form must be open: the result is used unchecked.
    Node* Text() { return UIManager::GetUIForm(m_id)->Find("txt"); }
    // Hands the event straight to the window, past SDL's queue, so it takes effect before the next
    // line.
    void Send(Uint8 windowEvent) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = windowEvent;
        window->HandleEvent(e);
    }
    std::unique_ptr<GameWindow> window;
    int m_id = 0;
};

TEST_F(GameWindowTest, FramesDrawOnlyWhenTheSceneChangedAndNothingWhileMinimised) {
    harness->Frame();
    EXPECT_EQ(window->GetScreen().PicturesDrawn(), 1u);
    harness->Advance(0.5);
    EXPECT_EQ(window->GetScreen().PicturesDrawn(), 1u);  // idle: nothing new to show
    Text()->SetText("02:59");
    harness->Frame();
    EXPECT_EQ(window->GetScreen().PicturesDrawn(), 2u);

    Send(SDL_WINDOWEVENT_MINIMIZED);
    Text()->SetText("02:58");
    // The text changed while minimised, yet half a second of frames draws nothing; the change
    // shows up as picture 3 after the restore.
    harness->Advance(0.5);
    EXPECT_EQ(window->GetScreen().PicturesDrawn(), 2u);
    EXPECT_TRUE(Engine::IsSuspended());
    Send(SDL_WINDOWEVENT_RESTORED);
    harness->Frame();
    EXPECT_EQ(window->GetScreen().PicturesDrawn(), 3u);
    EXPECT_FALSE(Engine::IsSuspended());

    // Engine sounds go to the mixer.
    Engine::PlaySound("merge");
    EXPECT_EQ(window->GetAudio().PlayedCount(), 1);
}

TEST_F(GameWindowTest, TheFirstPictureIsTheFirstFormNotTheEmptyPageBeforeIt) {
    // The start-up chain opens its first form a few frames in.
    UIManager::CloseUIForm(m_id);
    int frames = 0;
    const int opener = Engine::AddUpdater(UpdatePhase::Procedure, [&](float, float) {
        if (++frames == 4) m_id = UIManager::OpenUIForm("Page", "UIWindow", false);
    });
    // StartUp runs frames itself: nothing here calls the harness, yet the updater must reach its
    // fourth run for the form to open.
    ASSERT_TRUE(window->StartUp(5'000'000));
    // The updater captures locals by reference, so it must not outlive this test.
    Engine::RemoveUpdater(opener);
    EXPECT_GE(frames, 4);
    EXPECT_EQ(window->GetScreen().PicturesDrawn(), 1u);
    // The surface is half the design's size, so pixel (20, 20) is design point (40, 40), on the
    // white page.
    EXPECT_TRUE(Near(PixelAt(window->GetScreen().GetDisplay().Surface(), 20, 20), Hex("#FFFFFF")));
    // Afterwards frames draw as ever.
    Text()->SetText("02:59");
    harness->Frame();
    EXPECT_EQ(window->GetScreen().PicturesDrawn(), 2u);
}

// Slow motion is shown at 30 frames a second, but the game still runs in steps of 1/60 s: which of
// two things due close together comes first never depends on how often the window draws.
TEST_F(GameWindowTest, SlowMotionIsDrawnLessOftenWhileTheGameKeepsItsSixtiethsOfASecond) {
    harness->Frame();
    Node* text = Text();
    DoMove(text, text->WorldPosition() + Vec2{40, 0}, 4.0f)->SetEase(Ease::Linear);  // 5 pixels a second
    for (int i = 0; i < 5; ++i) window->Step();                                      // the tween under way
    ASSERT_EQ(window->Pacer().CurrentMode(), FramePacer::Mode::Busy);
    const uint64_t frames = window->FramesRun(), steps = Engine::FrameCount();
    const uint64_t pictures = window->GetScreen().PicturesDrawn();
    const int64_t end = GameWindow::NowMicros() + 500'000;
    while (GameWindow::NowMicros() < end) window->Step();
    const uint64_t shown = window->FramesRun() - frames;
    EXPECT_GE(shown, 5u);
    EXPECT_LE(shown, 17u) << "at most 30 frames a second for slow motion";
    EXPECT_GE(Engine::FrameCount() - steps, 2 * shown)
        << "each shown frame ran two steps of the game or more";
    EXPECT_EQ(window->GetScreen().PicturesDrawn() - pictures, shown) << "and drew once";
}

TEST_F(GameWindowTest, TheMKeySwitchesTheSoundAndTellsTheSettingAndClosingEndsTheLoop) {
    std::vector<bool> told;
    window->OnMuteChanged([&](bool m) { told.push_back(m); });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_m;
    window->HandleEvent(key);
    harness->Frame();
    EXPECT_TRUE(window->Muted());
    Engine::PlaySound("merge");
    EXPECT_EQ(window->GetAudio().PlayedCount(), 0);
    window->HandleEvent(key);
    harness->Frame();
    EXPECT_FALSE(window->Muted());
    // One call per switch, each carrying the new state.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Step fetches its events from SDL's queue, so this one is pushed there instead of being
    // handed to HandleEvent.
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window->Step());
    EXPECT_TRUE(window->Closed());
}

TEST_F(GameWindowTest, AReplaysViewerAsksWithKeysAndAlongTheTimelineAtTheBottom) {
    using Control = GameWindow::ReplayControl;
    std::vector<std::pair<Control, double>> asked;
    window->SetReplayControl([&](Control c, double at) { asked.emplace_back(c, at); });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_HOME;
    window->HandleEvent(key);  // no replay playing: the keys are the game's
    EXPECT_TRUE(asked.empty());

    window->SetReplay([] { return true; });
    for (SDL_Keycode k : {SDLK_SPACE, SDLK_LEFT, SDLK_RIGHT, SDLK_HOME, SDLK_END}) {
        key.key.keysym.sym = k;
        window->HandleEvent(key);
    }
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.button = SDL_BUTTON_LEFT;
    mouse.button.x = 270;  // the middle of the 540 x 960 window, on the game: not the timeline
    mouse.button.y = 480;
    window->HandleEvent(mouse);
    mouse.button.y = 950;  // along the bottom: half way through the run
    window->HandleEvent(mouse);
    SDL_Event drag{};
    drag.type = SDL_MOUSEMOTION;
    drag.motion.x = 405;
    drag.motion.y = 600;  // held down, the drag follows wherever the mouse goes
    window->HandleEvent(drag);
    SDL_Event up{};
    up.type = SDL_MOUSEBUTTONUP;
    up.button.button = SDL_BUTTON_LEFT;
    window->HandleEvent(up);
    drag.motion.x = 100;
    window->HandleEvent(drag);  // let go: no more
    const std::vector<std::pair<Control, double>> expected{
        {Control::Pause, 0}, {Control::Back, 0},       {Control::Forward, 0},    {Control::Start, 0},
        {Control::End, 0},   {Control::Timeline, 0.5}, {Control::Timeline, 0.75}};
    EXPECT_EQ(asked, expected);
}

}  // namespace
}  // namespace numerge::platform::sdl::testing
