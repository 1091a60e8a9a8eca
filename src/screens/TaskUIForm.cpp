/*
 * Shows the goal, read anew whenever the form is enabled, and on OK broadcasts "NextLevel" before
 * it closes itself.
 */
#include "screens/TaskUIForm.h"

#include <string>

#include "core/GlobalCtr.h"
#include "util/Messenger.h"

namespace numerge::screens {

void TaskUIForm::OnInit(void* userData) {
    (void)userData;
    txt_golaScore = Find("txt_golaScore");
    Bind("btn_ok", "OnOkClick", [this] { OnOkClick(); });
}

void TaskUIForm::OnEnable() {
    txt_golaScore->SetText(std::to_string(core::GlobalCtr::I().GolaScore()));
}

void TaskUIForm::OnOkClick() {
    util::Messenger<>::Broadcast("NextLevel");
    Close();
}

}  // namespace numerge::screens
