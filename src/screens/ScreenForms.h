#pragma once
// Registers the screens' forms with the form manager: StartUI, GuideUI, ShopUI, VictoryUI, TaskUI,
// FailUI, RestartSureUI, LoadingUI. Safe to call more than once.
namespace numerge::screens {

void RegisterScreenForms();

}  // namespace numerge::screens
