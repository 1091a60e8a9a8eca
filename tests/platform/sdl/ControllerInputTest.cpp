// A game controller plays as the keys do: SDL's virtual controller is plugged in, its D-pad, stick,
// A, B, Start and shoulders reach the game as the arrows, Return, Escape, P and the prop keys, once
// per press; unplugged, it is named once in the log and nothing else changes.
#include <vector>

#include "SdlFixture.h"
#include "platform/sdl/Input.h"
#include "platform/services/Log.h"

namespace numerge::platform::sdl::testing {
namespace {

class ControllerInputTest : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        m_keys = Engine::AddKeyListener([this](Key k) { keys.push_back(k); });
    }
    void TearDown() override {
        Engine::RemoveListener(m_keys);
        if (m_index >= 0) SDL_JoystickDetachVirtual(m_index);
        Pump();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SdlTest::TearDown();
    }
    void Plug() {
        m_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(m_index, 0) << SDL_GetError();
        Pump();
        ASSERT_FALSE(SDL_NumJoysticks() == 0);
        m_joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(m_index));
        ASSERT_TRUE(m_joystick) << "the game opened the controller it was told of";
    }
    // Hands SDL's queued controller events to the input, as the window's loop does.
    void Pump() {
        SDL_GameControllerUpdate();
        SDL_Event e;
        const Viewport v = Viewport::Fit(540, 960);
        while (SDL_PollEvent(&e)) input.Handle(e, v, 1, 1);
        harness->Frame();
    }
    void Button(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(m_joystick, b, 1);
        Pump();
        SDL_JoystickSetVirtualButton(m_joystick, b, 0);
        Pump();
    }
    void Stick(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(m_joystick, axis, value);
        Pump();
    }

    Input input;
    std::vector<Key> keys;
    SDL_Joystick* m_joystick = nullptr;
    int m_index = -1;
    int m_keys = -1;
};

TEST_F(ControllerInputTest, ItsButtonsAndStickAreTheGamesKeysAndUnpluggingItIsNamedOnce) {
    LogCapture log;
    Plug();
    for (SDL_GameControllerButton b :
         {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
          SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
          SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
          SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_GUIDE})
        Button(b);
    EXPECT_EQ(keys, (std::vector<Key>{Key::Up, Key::Down, Key::Left, Key::Right, Key::Return, Key::Escape,
                                      Key::P, Key::PropPrev, Key::PropNext}));
    // The stick leans: one step as it leaves the middle, none while it is held, none on its way back.
    keys.clear();
    for (Sint16 v : {Sint16(12000), Sint16(30000), Sint16(32000), Sint16(20000), Sint16(0), Sint16(-30000)})
        Stick(SDL_CONTROLLER_AXIS_LEFTX, v);
    Stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
    Stick(SDL_CONTROLLER_AXIS_LEFTY, 31000);
    EXPECT_EQ(keys, (std::vector<Key>{Key::Right, Key::Left, Key::Down}));

    SDL_JoystickDetachVirtual(m_index);
    m_index = -1;
    Pump();
    Pump();
    int told = 0;
    for (const auto& line : log.Texts(LogLevel::Warning))
        if (line.find("was disconnected; the keyboard and the mouse play on") != std::string::npos) ++told;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Log::ErrorCount(), 0);
}

}  // namespace
}  // namespace numerge::platform::sdl::testing
