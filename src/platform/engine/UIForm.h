#pragma once
// A form's logic: the steps the form manager (UIManager.h) runs on it, told by when they run, and
// its widgets found by name.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Keys.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scheduler.h"

namespace numerge::platform {

class UIManager;
struct UIManagerAccess;

// A missing widget, a missing or malformed layout, an unknown form name.
class FormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class UIFormLogic : public Owner {
public:
    virtual ~UIFormLogic();

    // Steps the manager runs, told by when they run.
    virtual void OnInit(void* userData) { (void)userData; }  // first creation only
    virtual void OnOpen(void* userData) { (void)userData; }  // each opening
    virtual void OnClose(bool isShutdown) { (void)isShutdown; }
    virtual void OnCover() {}
    virtual void OnReveal() {}
    virtual void OnPause() {}
    virtual void OnResume() {}
    virtual void OnUpdate(float elapseSeconds, float realElapseSeconds) {
        (void)elapseSeconds;
        (void)realElapseSeconds;
    }
    // Each time the form becomes shown (every opening and every resume). Runs before OnOpen on an
    // opening; the localized texts of the layout are refreshed just before it.
    virtual void OnEnable() {}
    // The language changed while the form is open: its keyed texts are already in the new one; the
    // form writes again the texts it puts together itself ("level:3", "Best score: 900").
    virtual void OnLanguageChanged() {}
    // The back key (Escape). Return true when handled.
    virtual bool OnBackKey() { return false; }
    // The screen turned between portrait and landscape; the layout's nodes are already in place.
    virtual void OnArrangementChanged() {}
    // Any other key, while this form is on top. Return true when handled; otherwise the focus ring
    // takes it (Tab / Shift+Tab and the arrows move it, Return and Space press the focused button).
    virtual bool OnKey(Key key, KeyMods mods) {
        (void)key;
        (void)mods;
        return false;
    }
    // The button the focus ring starts on each time the form opens (empty: the first one).
    virtual std::string MainButton() const { return {}; }
    // False for a form that shows its own keyboard cursor instead of the ring (the play screen).
    virtual bool UsesFocusRing() const { return true; }
    // True when the focus ring starts on MainButton() or on nothing at all (the player must choose):
    // a form whose main button cannot be pressed then shows no ring until Tab or an arrow.
    virtual bool FocusOnlyMainButton() const { return false; }
    // A dialog: when it comes up by itself (a lost run, the clock, an ad), not from the player's own
    // key or click, it takes no key or tap for UIManager::kArmSeconds and shows its buttons as not
    // yet armed.
    virtual bool HoldsEarlyInput() const { return false; }

    const std::string& Name() const { return m_name; }
    const std::string& GroupName() const { return m_group; }
    int SerialId() const { return m_serialId; }
    bool IsOpen() const { return m_open; }
    bool IsCovered() const { return m_covered; }
    bool IsPaused() const { return m_paused; }
    bool PauseCoveredUIForm() const { return m_pauseCovered; }
    // False while the form still ignores keys and taps (it came up by itself a moment ago).
    bool TakesInput() const;
    Node* Root() const { return m_root; }

    // Finds a widget node of this form's layout by name (or "a/b" path); throws FormError naming the
    // form and the widget when it is missing.
    Node* Find(std::string_view name) const;
    // Finds it or returns null.
    Node* TryFind(std::string_view name) const;
    // Wires a button: sets its click handler and the handler name scripted play presses it by.
    void Bind(std::string_view buttonNode, std::string handlerName, std::function<void()> onClick);
    // Closes this form through the manager.
    void Close();

private:
    friend class UIManager;
    friend struct UIManagerAccess;
    std::string m_name;
    std::string m_group;
    int m_serialId = 0;
    bool m_open = false;
    bool m_covered = false;
    bool m_paused = false;
    bool m_pauseCovered = false;
    bool m_created = false;
    int64_t m_closedAtRealMicros = 0;
    int64_t m_armedAtRealMicros = 0;  // takes keys and taps from then on
    Node* m_root = nullptr;
    NodeRef m_focused;
};

}  // namespace numerge::platform
