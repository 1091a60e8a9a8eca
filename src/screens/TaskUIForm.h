#pragma once
// TaskUI: shows the next level's goal; OK starts that level.
#include <string>

#include "platform/engine/UIForm.h"

namespace numerge::screens {

class TaskUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    std::string MainButton() const override { return "btn_ok"; }
    bool HoldsEarlyInput() const override { return true; }
    void OnEnable() override;

    void OnOkClick();

private:
    platform::Node* txt_golaScore = nullptr;
};

}  // namespace numerge::screens
