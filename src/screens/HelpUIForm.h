#pragma once
// HelpUI: the game explained in pages, each with a small picture of the game's own tiles and props:
// the rules ("How to play": the board and the queue, merges and chains, scoring, the goal and the
// clock, how a level is lost, the props, revive and the shop) and the keyboard shortcuts as key
// caps. Opened from the menu, with F1 (the rules) or Ctrl+? (the shortcuts) on every screen, over
// whatever is shown: the play screen beneath stands still. Paged with Previous / Next, the arrows
// or Page Up / Page Down; Escape or Close leaves.
#include <string>
#include <vector>

#include "platform/engine/UIManager.h"

namespace numerge::screens {

class HelpUIForm : public platform::UIFormLogic {
public:
    // The two books of pages (the form's opening data, a std::string).
    static constexpr const char* kRules = "Rules";
    static constexpr const char* kKeys = "Keys";
    // Opens the book over the form on top (in its group), or turns the open help to it.
    static void Open(const std::string& book);

    void OnInit(void* userData) override;
    void OnOpen(void* userData) override;
    std::string MainButton() const override { return "btn_next"; }
    bool OnBackKey() override;
    bool OnKey(platform::Key key, platform::KeyMods mods) override;

    void ShowBook(const std::string& book);
    void NextPage();
    void PreviousPage();
    void ShowPage(int page);
    int Page() const { return m_page; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    const std::string& Book() const { return m_book; }

private:
    void PaintTiles(platform::Node* page);

    std::string m_book;
    std::vector<platform::NodeRef> m_pages;  // of the book shown
    int m_page = 0;
};

}  // namespace numerge::screens
