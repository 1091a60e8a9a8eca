/*
 * Maps keys to actions on the form that currently takes them. InstallShortcuts hands
 * HandleShortcut to the UI manager; its result is true for a key used here and false for one left
 * to others. Where a screen has a button for the action, the key presses that button, so both take
 * the same path.
 */
#include "flow/Shortcuts.h"

#include <string>

#include "core/GlobalMgr.h"
#include "core/Notice.h"
#include "core/PlayUIForm.h"
#include "flow/GameSettings.h"
#include "flow/MenuUIForm.h"
#include "persistence/DataManagerPool.h"
#include "platform/engine/UIManager.h"
#include "screens/HelpUIForm.h"
#include "util/Messenger.h"

namespace numerge::flow {

namespace {

using platform::Key;
using platform::UIManager;

// A button that is missing or not active in the hierarchy is not pressed, so a key cannot trigger
// what the screen does not offer.
bool Press(platform::UIFormLogic* form, const char* button) {
    platform::Node* node = form->TryFind(button);
    if (!node || !node->ActiveInHierarchy()) return false;
    UIManager::PressButton(node);
    return true;
}

// A run is under way once it has gone past its first level or scored.
bool RunUnderWay() {
    // Level 1 with score 0 gives false, level 1 with score 5 gives true. Without a game record in
    // the pool the answer is false.
    auto* mgr = persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>();
    return mgr && !mgr->IsFail() && (mgr->Level() > 1 || mgr->Score() > 0);
}

void NewGame(platform::UIFormLogic* top) {
    const std::string& name = top->Name();
    if (name == "PlayUI" || name == "PauseUI") {
        Press(top, "btn_restart");  // the restart question
    } else if (name == "FailUI") {
        Press(top, "btn_restart");  // the run is lost already
    } else if (name == "StartUI") {
        // Taken before the broadcast, so it describes the run as it stood on the start screen,
        // whatever the listeners change.
        const bool ask = RunUnderWay();
        util::Messenger<core::GameStateEnum>::Broadcast("ChangeGameState", core::GameStateEnum::Start);
        if (!ask) return;
        if (auto* play = dynamic_cast<core::PlayUIForm*>(UIManager::GetUIForm("PlayUI")))
            play->ClickRestart();
    }
}

void SaySound() {
    // The engine has switched it already; the setting keeps the choice for the next start.
    SetSoundMuted(platform::Engine::SoundMuted());
    // The missing device is tested first, because without one neither "on" nor "off" would tell
    // the player why it is silent.
    const char* key = !platform::Engine::HasSoundDevice() ? "Toast.NoSoundDevice"
                      : platform::Engine::SoundMuted()    ? "Toast.SoundOff"
                                                          : "Toast.SoundOn";
    core::ShowNotice(key);
    if (auto* menu = dynamic_cast<MenuUIForm*>(UIManager::GetUIForm("MenuUI"))) menu->RefreshLabels();
}

}  // namespace

bool HandleShortcut(Key key, platform::KeyMods mods) {
    platform::UIFormLogic* top = UIManager::KeyForm();
    if (!top) return false;
    // Both switches return for each key, so a plain N or Z never reaches the Ctrl actions below.
    if (!mods.ctrl) {
        switch (key) {
            case Key::F1:
                screens::HelpUIForm::Open(screens::HelpUIForm::kRules);
                return true;
            case Key::F10:
            case Key::Menu:
                if (top->Name() == "MenuUI")
                    top->Close();
                else
                    OpenMenu();
                return true;
            case Key::M:
                SaySound();
                return true;
            default:
                return false;
        }
    }
    switch (key) {
        case Key::Slash:
            screens::HelpUIForm::Open(screens::HelpUIForm::kKeys);
            return true;
        case Key::N:
            NewGame(top);
            return true;
        case Key::Z:
            // The key counts as used on other screens too, where it does nothing.
            if (top->Name() == "PlayUI") Press(top, "btn_lastStep");
            return true;
        default:
            return false;
    }
}

void InstallShortcuts() {
    UIManager::SetShortcuts(HandleShortcut);
}

}  // namespace numerge::flow
