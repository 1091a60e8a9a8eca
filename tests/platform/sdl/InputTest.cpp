// Window events reach the game as it expects them: clicks and finger taps at design points through
// the letterbox and high-DPI scaling, drags that are no taps, the keys, focus, and minimising that
// stops game time.
#include <vector>

#include "SdlFixture.h"
#include "platform/sdl/Input.h"

namespace numerge::platform::sdl::testing {
namespace {

// Feeds hand-made SDL events to an Input and checks what comes out on the game's side: button
// clicks, keys, focus changes and game time. Small builders zero an event and fill in just the
// fields a test needs, and the fixture lays out a grid of buttons whose callbacks write their
// names into a shared string. A click case sends its events through Handle with a viewport and a
// pixel scale, runs one frame, then reads that string. Input keeps state between events, so their
// order matters.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    // SDL marks a mouse event it made from a touch with SDL_TOUCH_MOUSEID here; the default 0
    // stands for a real mouse.
    e.button.which = which;
    e.button.button = button;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, not as pixels. The id ties a
// finger's release to its press.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    return e;
}

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event KeyDown(SDL_Keycode k, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.repeat = repeat;
    return e;
}

// A page with a grid of 4 x 4 buttons, 270 x 480 each, that record which one took a tap.
class InputTest : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        std::string children;
        for (int i = 0; i < 16; ++i) {
            // Positions are button centres measured from the middle of the page, so the grid
            // covers -540 to 540 across and -960 to 960 down without gaps. Button 5 is in column
            // 1, row 1: x = -405 + 270 = -135, y = -720 + 480 = -240.
            const int x = -405 + 270 * (i % 4), y = -720 + 480 * (i / 4);
            children += std::string(i ? "," : "") + R"({"name": "b)" + std::to_string(i) + R"(", "pos": [)" +
                        std::to_string(x) + "," + std::to_string(y) +
                        R"(], "size": [270, 480], "button": {"handler": "B"}})";
        }
        WriteLayout("Grid", R"({"size": [1080, 1920], "children": [)" + children + "]}");
        UIManager::RegisterForm("Grid", [] { return std::make_unique<UIFormLogic>(); });
        UIFormLogic* form = UIManager::GetUIForm(UIManager::OpenUIForm("Grid", "UIWindow", false));
        for (int i = 0; i < 16; ++i) {
            const std::string name = "b" + std::to_string(i);
            // The name is captured by value because it ends with this loop pass. Appending lets a
            // click that fires twice show up as "b1b1" and fail the comparison.
            form->Find(name)->SetOnClick([this, name] { m_clicked += name; }, "B");
        }
    }
    // Feeds the events, runs a frame and names the button that took the tap ("" for none).
    std::string Tapped(const std::vector<SDL_Event>& events, const Viewport& v, float sx = 1, float sy = 1) {
        for (const auto& e : events) input.Handle(e, v, sx, sy);
        // Cleared after the events and before the frame, so only clicks delivered during the frame
        // count and nothing is left from the case before.
        m_clicked.clear();
        harness->Frame();
        return m_clicked;
    }
    Input input;
    std::string m_clicked;
};

// At 1920 x 1080 the page is scaled by 1080 / 1920 = 0.5625 and is 607.5 pixels wide, so it starts
// at x = 656.25: a click at 660, 10 is design point 6.7, 17.8, in b0, while x = 100 falls beside
// the page. The finger at 0.6, 0.3 is design point 648, 576: column 2, row 1, so b6.
TEST_F(InputTest, ClicksAndFingerTapsLandOnTheDesignPointUnderThem) {
    struct Case {
        const char* what;
        int w, h;      // drawable pixels
        // In the high-DPI case the click at 520, 950 is doubled to 1040, 1900, which is b15;
        // unscaled it would land on b5.
        float sx, sy;  // pixels per window point
        std::vector<SDL_Event> events;
        const char* button;
    };
    const Case cases[] = {
        {"click, design-sized",
         1080,
         1920,
         1,
         1,
         {Mouse(SDL_MOUSEBUTTONDOWN, 300, 400), Mouse(SDL_MOUSEBUTTONUP, 300, 400)},
         "b1"},
        {"click, half size",
         540,
         960,
         1,
         1,
         {Mouse(SDL_MOUSEBUTTONDOWN, 500, 900), Mouse(SDL_MOUSEBUTTONUP, 500, 900)},
         "b15"},
        {"click through the letterbox offset",
         1920,
         1080,
         1,
         1,
         {Mouse(SDL_MOUSEBUTTONDOWN, 660, 10), Mouse(SDL_MOUSEBUTTONUP, 660, 10)},
         "b0"},
        {"click in the letterbox",
         1920,
         1080,
         1,
         1,
         {Mouse(SDL_MOUSEBUTTONDOWN, 100, 500), Mouse(SDL_MOUSEBUTTONUP, 100, 500)},
         ""},
        {"click on a high-DPI screen (window points are half the pixels)",
         1080,
         1920,
         2,
         2,
         {Mouse(SDL_MOUSEBUTTONDOWN, 520, 950), Mouse(SDL_MOUSEBUTTONUP, 520, 950)},
         "b15"},
        {"press that slides away",
         1080,
         1920,
         1,
         1,
         {Mouse(SDL_MOUSEBUTTONDOWN, 100, 100), Mouse(SDL_MOUSEBUTTONUP, 400, 100)},
         ""},
        {"small wobble is still a tap",
         1080,
         1920,
         1,
         1,
         {Mouse(SDL_MOUSEBUTTONDOWN, 100, 100), Mouse(SDL_MOUSEBUTTONUP, 120, 110)},
         "b0"},
        {"right button",
         1080,
         1920,
         1,
         1,
         {Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, 0, SDL_BUTTON_RIGHT),
          Mouse(SDL_MOUSEBUTTONUP, 100, 100, 0, SDL_BUTTON_RIGHT)},
         ""},
        {"release without a press", 1080, 1920, 1, 1, {Mouse(SDL_MOUSEBUTTONUP, 100, 100)}, ""},
        {"mouse made up from a touch is ignored",
         1080,
         1920,
         1,
         1,
         {Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID),
          Mouse(SDL_MOUSEBUTTONUP, 100, 100, SDL_TOUCH_MOUSEID)},
         ""},
        {"finger tap",
         540,
         960,
         1,
         1,
         {Finger(SDL_FINGERDOWN, 0.6f, 0.3f, 7), Finger(SDL_FINGERUP, 0.6f, 0.3f, 7)},
         "b6"},
        {"two fingers, the second lifted",
         1080,
         1920,
         1,
         1,
         {Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 1), Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 2),
          Finger(SDL_FINGERUP, 0.9f, 0.9f, 2)},
         "b15"},
        {"focus lost between press and release",
         1080,
         1920,
         1,
         1,
         {Mouse(SDL_MOUSEBUTTONDOWN, 100, 100), Window(SDL_WINDOWEVENT_FOCUS_LOST),
          Mouse(SDL_MOUSEBUTTONUP, 100, 100)},
         ""},
    };
    // The cases share the fixture's Input and run in order, so state left by one meets the next:
    // in the two-finger case the first finger is never lifted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Tapped(c.events, Viewport::Fit(c.w, c.h), c.sx, c.sy), c.button);
    }
}

TEST_F(InputTest, KeysReachTheGameOnceAndEscapeIsTheBackKey) {
    std::vector<Key> keys;
    Engine::AddKeyListener([&](Key k) { keys.push_back(k); });
    const Viewport v = Viewport::Fit(540, 960);
    // Eight first presses give eight keys, and two SDL keys may mean the same one: the back key
    // arrives as Escape, and the keypad's Enter as Return.
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_AC_BACK, SDLK_F11, SDLK_m, SDLK_z, SDLK_a, SDLK_KP_ENTER, SDLK_7})
        input.Handle(KeyDown(k), v, 1, 1);
    input.Handle(KeyDown(SDLK_m, 1), v, 1, 1);     // held down: no repeats
    input.Handle(KeyDown(SDLK_LEFT, 1), v, 1, 1);  // but a held arrow walks on
    harness->Frame();
    EXPECT_EQ(keys, (std::vector<Key>{Key::Escape, Key::Escape, Key::F11, Key::M, Key::Z, Key::A, Key::Return,
                                      Key::Num7, Key::Left}));
}

TEST_F(InputTest, MinimisedOrHiddenWindowsStopGameTimeUntilShownAgainAndFocusIsPassedOn) {
    std::vector<bool> focus;
    Engine::AddFocusListener([&](bool f) { focus.push_back(f); });
    const Viewport v = Viewport::Fit(540, 960);
    auto gameTimeOverAFrame = [&] {
        const int64_t before = Engine::GameTimeMicros();
        harness->Frame();
        return Engine::GameTimeMicros() - before;
    };
    EXPECT_GT(gameTimeOverAFrame(), 0);
    input.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST), v, 1, 1);
    input.Handle(Window(SDL_WINDOWEVENT_MINIMIZED), v, 1, 1);
    EXPECT_TRUE(input.Suspended());
    EXPECT_EQ(gameTimeOverAFrame(), 0);
    // Hidden and minimised are separate conditions: restoring ends only the second, and time runs
    // again once neither holds.
    input.Handle(Window(SDL_WINDOWEVENT_HIDDEN), v, 1, 1);
    input.Handle(Window(SDL_WINDOWEVENT_RESTORED), v, 1, 1);
    EXPECT_EQ(gameTimeOverAFrame(), 0);  // restored but still hidden
    input.Handle(Window(SDL_WINDOWEVENT_SHOWN), v, 1, 1);
    input.Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED), v, 1, 1);
    EXPECT_FALSE(input.Suspended());
    EXPECT_GT(gameTimeOverAFrame(), 0);
    // Only the two focus events reach the listener; minimising, hiding, restoring and showing add
    // nothing to the list.
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(input.Handle(quit, v, 1, 1).quit);
    EXPECT_TRUE(input.Handle(Window(SDL_WINDOWEVENT_CLOSE), v, 1, 1).quit);
    EXPECT_TRUE(input.Handle(Window(SDL_WINDOWEVENT_SIZE_CHANGED), v, 1, 1).resized);
}

}  // namespace
}  // namespace numerge::platform::sdl::testing
