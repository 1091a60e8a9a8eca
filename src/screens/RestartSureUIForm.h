#pragma once
// RestartSureUI: asks whether to restart the run; may show a full-screen ad once it is answered.
#include <string>

#include "platform/engine/UIForm.h"

namespace numerge::screens {

class RestartSureUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    std::string MainButton() const override { return "btn_cancel"; }
    bool HoldsEarlyInput() const override { return true; }
    void OnOpen(void* userData) override;

    void OnSureClick();
    void OnCancelClick();
    bool OnBackKey() override;  // the back key cancels, as the dialog's own button does

private:
    void AfterTheAnswer();
};

}  // namespace numerge::screens
