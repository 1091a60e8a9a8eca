#pragma once
// PauseUI: the game stands still. It covers the play screen (which stops its clock and hides the
// board beneath it) and offers Resume (also P and Escape), Restart (the play screen's confirmation)
// and Menu (back to the start screen).
#include <string>

#include "platform/engine/UIForm.h"

namespace numerge::screens {

class PauseUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    void OnOpen(void* userData) override;
    std::string MainButton() const override { return "btn_resume"; }
    bool HoldsEarlyInput() const override { return true; }
    bool OnBackKey() override;
    bool OnKey(platform::Key key, platform::KeyMods mods) override;

    void OnResumeClick();
    void OnRestartClick();
    void OnMenuClick();
};

}  // namespace numerge::screens
