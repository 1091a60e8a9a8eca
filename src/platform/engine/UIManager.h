#pragma once
// The UI form manager.
//  - Forms are opened by short name into a group ("UIWindow" below "UIPop"), with a pause-covered
//    flag, and answer with a serial id: one counter, first id 1, never reused. Opening is synchronous.
//  - After every open and close the group is refreshed from the top: a paused group pauses all;
//    otherwise the first form is revealed and every form below it covered, and once a form with the
//    pause-covered flag is passed every form below it is paused. Callbacks fire only on change.
//  - Lifecycle: created (first time only) -> opened -> per-frame step (not while paused) ->
//    covered / revealed -> paused (hidden) / resumed (shown) -> closed (hidden). Closed instances are
//    pooled by name and reused (creation skipped); at most 16 idle, dropped after 60 s idle.
//  - Closing an id that is not open throws "Can not find UI form '{id}'.".
//  - A form's widgets come from its layout asset "Assets/Pellago/UI/<Name>.json".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/UIForm.h"

namespace numerge::platform {

class UIManager {
public:
    using Factory = std::function<std::unique_ptr<UIFormLogic>()>;

    // Form names known to the manager, with the logic made for each new instance.
    static void RegisterForm(const std::string& name, Factory factory);
    static bool IsRegistered(const std::string& name);
    static std::vector<std::string> RegisteredForms();  // by name
    // Groups in drawing order; "UIWindow" and "UIPop" are added by default.
    static void AddGroup(const std::string& group);

    static int OpenUIForm(const std::string& name, const std::string& group, bool pauseCoveredUIForm,
                          void* userData = nullptr);
    static void CloseUIForm(int serialId);
    static bool HasUIForm(int serialId);
    static UIFormLogic* GetUIForm(int serialId);
    static UIFormLogic* GetUIForm(const std::string& name);  // the topmost open form of that name
    // Open forms: top group first, and top form first within a group.
    static std::vector<UIFormLogic*> OpenForms();
    // The wait of every backend for the start-up chain's first form: runs `frame` until a form is
    // open or `limitFrames` frames have run without one. `frame` may end the wait sooner by
    // returning false (a deadline passed, the window closed). True when a form is open.
    static bool RunUntilFirstForm(const std::function<bool()>& frame, int limitFrames);
    static std::vector<std::string> GroupNames();  // bottom first
    static void PauseGroup(const std::string& group, bool paused);

    // True while the form is open and something is shown over it: a form above it in its own group,
    // an open form of a group above, or a strip laid over all forms (an ad banner does not count: it
    // covers only its own strip).
    static bool IsCoveredFromAbove(const UIFormLogic* form);

    // Input: a tap goes to the topmost active node under the point that takes input (a button or a
    // blocker), walking what lies over the forms (an ad banner) and then the forms from the top group
    // down. A button that is not interactable swallows the tap. Returns the node that took it (null
    // when nothing did).
    // A tap that follows a tap which opened or closed a form, within DoubleTapSeconds() of real time
    // and kDoubleTapRadius of design space, acts on nothing (whatever form it lands on): the second
    // half of a double tap must not press whatever the first half brought up or laid bare beneath
    // the finger. Likewise a key within DoubleTapSeconds() of a key or tap that opened or closed a
    // form goes nowhere: a key pressed twice must not answer the dialog the first press brought up.
    static Node* DispatchTap(Vec2 designPoint);
    static constexpr double kDefaultDoubleTapSeconds = 0.5;
    static constexpr float kDoubleTapRadius = 60.0f;
    // The desktop's double-click time (the window backend sets it when the desktop tells it).
    static double DoubleTapSeconds();
    static void SetDoubleTapSeconds(double seconds);
    // How long a dialog that came up by itself ignores keys and taps (see HoldsEarlyInput).
    static constexpr double kArmSeconds = 0.5;
    // Holds a form's input for kArmSeconds from now, as for a dialog that has just come up by itself.
    static void HoldInput(UIFormLogic* form);
    // Input delivery marks the player's own input: forms opened meanwhile are the player's doing.
    static void BeginPlayerInput();
    static void EndPlayerInput();
    static bool InPlayerInput();
    // False while a key would go nowhere: the form it would reach is not armed yet, or the player's
    // last input opened or closed a form a moment ago.
    static bool TakesKeys();
    // The node a tap at the point would reach, without tapping (tools use it to find what a player
    // can actually press).
    static Node* NodeAt(Vec2 designPoint);
    // The back key goes to the topmost open form (a form that does not handle it swallows it).
    static bool DispatchBackKey();
    // Any other key goes to the topmost open form: its OnKey, else its focus ring. True when handled.
    // The game's shortcuts (keys that mean the same on every screen) are asked first.
    static bool DispatchKey(Key key, KeyMods mods = {});
    static void SetShortcuts(std::function<bool(Key key, KeyMods mods)> shortcuts);
    // Keyboard mode: on from a key until the next tap or click. The focus ring and the play screen's
    // cursor are shown only in it.
    static bool KeyboardActive();
    static void PointerUsed();
    // The buttons of a form the ring visits, in layout order: shown, interactable, and the very node a
    // tap at their centre reaches (nothing lies over them).
    static std::vector<Node*> FocusableButtons(const UIFormLogic* form);
    // DispatchKey within the player's input already begun.
    static bool DispatchKeyNow(Key key, KeyMods mods);
    // The form keys go to (the topmost open, unpaused form), and its focused button (null when it has
    // none or shows no ring).
    static UIFormLogic* KeyForm();
    static Node* FocusedButton();
    // Presses a button as a tap at its centre does (whatever lies over it gets the press).
    static Node* PressButton(Node* button);
    // A press from the keyboard at a point: as a tap, but outside the double-tap guard (a key is
    // pressed on purpose, however fast after the last one).
    static Node* PressAt(Vec2 designPoint);
    // Puts the ring on the key form's focused button (or hides it); the frame loop runs it.
    static void RefreshFocusRing();
    // Root under which all forms hang (bottom group first); the renderer draws from here.
    static Node* UIRoot();

    // Frame loop: per-frame steps (top to bottom within each group, stopping at the first paused form;
    // groups in registration order), then pool expiry.
    static void Update(float elapseSeconds, float realElapseSeconds);
    static size_t PooledCount();
    // Turns a dictionary key into its text; used for text widgets that carry a key.
    static void SetLocalizer(std::function<std::string(const std::string& key)> localizer);
    static std::string Localize(const std::string& key);
    // After a change of language: every keyed text again, then each open form's OnLanguageChanged.
    static void RelocalizeOpenForms();
    static void CloseAll(bool isShutdown);
    static void Reset();
    // Arranges the root and every form for the current arrangement (see Arrangement.h).
    static void ArrangementChanged();
};

}  // namespace numerge::platform
