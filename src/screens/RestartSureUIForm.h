#pragma once
// RestartSureUI: asks whether to restart the run; may show a full-screen ad as it opens.
#include <string>

#include "platform/engine/UIForm.h"

namespace numerge::screens {

class RestartSureUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    std::string MainButton() const override { return "btn_cancel"; }
    void OnOpen(void* userData) override;

    void OnSureClick();
    void OnCancelClick();
    bool OnBackKey() override;  // the back key cancels, as the dialog's own button does
};

}  // namespace numerge::screens
