#pragma once
// MenuUI: how to play, the tutorial again, the settings (sound, language, colour palette, simulated
// advertising), and the doors to the statistics, the keyboard shortcuts and About. Opened over the
// start screen by its menu button, or with F10 or the Menu key on any screen; every choice takes
// effect at once and is remembered beside the save.
#include <string>

#include "platform/engine/UIForm.h"

namespace numerge::flow {

class MenuUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    void OnEnable() override;
    std::string MainButton() const override { return "btn_close"; }
    bool OnBackKey() override;

    void ToggleSound();
    void NextLanguage();
    void NextPalette();
    void ToggleAds();
    void ShowPage(const std::string& page);
    // The labels that show each setting's state.
    void RefreshLabels();
};

// InfoUI: one page of text from the menu: "Statistics" or "About" (the page name is passed as the
// form's opening data, a std::string).
class InfoUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    void OnOpen(void* userData) override;
    std::string MainButton() const override { return "btn_close"; }
    bool OnBackKey() override;
    // The text of a page in the current language.
    static std::string PageTitle(const std::string& page);
    static std::string PageText(const std::string& page);

private:
    std::string m_page;
};

void RegisterMenuForms();
// The start screen's button, F10 and the Menu key: opens the menu over the form on top.
void OpenMenu();

}  // namespace numerge::flow
