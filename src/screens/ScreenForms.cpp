/*
 * Ties each screen's name to a factory for its form and sends the core's notices to the toasts.
 * Nothing is built here: a form comes into being when its factory is run.
 */
#include "screens/ScreenForms.h"

#include <memory>

#include "core/Notice.h"
#include "platform/engine/UIManager.h"
#include "screens/DailyUIForm.h"
#include "screens/FailUIForm.h"
#include "screens/GuideUIForm.h"
#include "screens/HelpUIForm.h"
#include "screens/LoadingUIForm.h"
#include "screens/PauseUIForm.h"
#include "screens/RestartSureUIForm.h"
#include "screens/ShopUIForm.h"
#include "screens/StartUIForm.h"
#include "screens/TaskUIForm.h"
#include "screens/Toast.h"
#include "screens/VictoryUIForm.h"

namespace numerge::screens {

namespace {
// The lambda captures nothing and makes a new T at each call, so two runs share no form state.
template <class T>
void Register(const char* name) {
    platform::UIManager::RegisterForm(name, [] { return std::make_unique<T>(); });
}
}  // namespace

// Other screens open forms by these strings, as the victory dialog does with "ShopUI" and
// "TaskUI"; rename both sides together.
void RegisterScreenForms() {
    Register<StartUIForm>("StartUI");
    Register<GuideUIForm>("GuideUI");
    Register<ShopUIForm>("ShopUI");
    Register<VictoryUIForm>("VictoryUI");
    Register<TaskUIForm>("TaskUI");
    Register<FailUIForm>("FailUI");
    Register<RestartSureUIForm>("RestartSureUI");
    Register<LoadingUIForm>("LoadingUI");
    Register<PauseUIForm>("PauseUI");
    Register<DailyUIForm>("DailyUI");
    Register<HelpUIForm>("HelpUI");
    // The puzzle's notes ("No scoring move", a used-up prop) are toasts.
    core::SetNoticeShower(ShowToastText);
}

}  // namespace numerge::screens
