#pragma once
// The headless backend and its test harness: the real game on a virtual clock with no drawing.
// A test (or the command-line game) boots the game through a boot function, advances time in fixed
// 1/60 s frames, taps points or named nodes, presses buttons and reads widgets back.
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Types.h"
#include "platform/engine/UIForm.h"

namespace numerge::platform {

struct HarnessOptions {
    std::string dataDir;    // preference path; empty: a new temporary folder (removed at the end)
    std::string assetsDir;  // empty: the default (SetDefaultAssets: the source tree's, for tests)
    bool keepDataDir = false;
    bool consoleLog = false;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    // The assets of a harness given none (the test programs make it the source tree's).
    static void SetDefaultAssets(const std::string& folder);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    const std::string& DataDir() const { return m_dataDir; }

    // Runs one frame at a time, 1/60 s each, until `seconds` have passed (at least one frame).
    void Advance(double seconds);
    void Frame();  // exactly one 1/60 s frame
    // Runs frames until the predicate holds or the time limit passes; true when it held.
    bool AdvanceUntil(const std::function<bool()>& ready, double limitSeconds);

    // Input through the normal path (queued, delivered at the start of the next frame, which this
    // runs). Tap returns the node that took the tap, or null.
    Node* Tap(Vec2 designPoint);
    // Taps the centre of the first visible node of that name on the topmost open form that has it.
    Node* TapNode(const std::string& name);
    // Presses a button by node name or by handler name; false when no open form has it.
    bool Press(const std::string& nameOrHandler);
    void Focus(bool hasFocus);
    void PressKey(platform::Key key, platform::KeyMods mods = {});

    // Reading widgets (first visible node of that name on the topmost open form that has it).
    Node* FindNode(const std::string& name) const;
    std::string Text(const std::string& name) const;
    std::optional<Color> ImageColor(const std::string& name) const;
    float Scale(const std::string& name) const;
    Vec2 Position(const std::string& name) const;
    bool IsVisible(const std::string& name) const;

    int OpenForm(const std::string& name, const std::string& group, bool pauseCovered);
    UIFormLogic* TopForm() const;
    int SoundCount(const std::string& name) const;

private:
    HarnessOptions m_options;
    std::string m_dataDir;
    bool m_ownsDataDir = false;
};

}  // namespace numerge::platform
