#include "screens/PauseUIForm.h"

#include "core/DailyPuzzle.h"
#include "util/Messenger.h"

namespace numerge::screens {

void PauseUIForm::OnInit(void* userData) {
    (void)userData;
    Bind("btn_resume", "OnResumeClick", [this] { OnResumeClick(); });
    Bind("btn_restart", "OnRestartClick", [this] { OnRestartClick(); });
    Bind("btn_menu", "OnMenuClick", [this] { OnMenuClick(); });
}

void PauseUIForm::OnOpen(void* userData) {
    (void)userData;
    // The day's puzzle has one start: no restart.
    Find("btn_restart")->SetActive(!core::DailyDate());
}

void PauseUIForm::OnResumeClick() {
    Close();
}

// Both close the pause first, so the play screen is on top again when it acts.
void PauseUIForm::OnRestartClick() {
    Close();
    util::Messenger<>::Broadcast("PauseRestart");
}

void PauseUIForm::OnMenuClick() {
    Close();
    util::Messenger<>::Broadcast("PauseMenu");
}

bool PauseUIForm::OnBackKey() {
    OnResumeClick();
    return true;
}

bool PauseUIForm::OnKey(platform::Key key, platform::KeyMods mods) {
    if (key != platform::Key::P || mods.ctrl) return false;
    OnResumeClick();
    return true;
}

}  // namespace numerge::screens
