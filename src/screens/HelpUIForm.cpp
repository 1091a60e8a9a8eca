/*
 * Shows one of two books of pages whose pictures already exist as children of the form's panel.
 * ShowBook picks the children by name, orders them by the number in the name and goes to the first
 * page. Every page turn, by button or key, ends in ShowPage, which keeps the page in range, shows
 * that page alone and colours its tiles.
 */
#include "screens/HelpUIForm.h"

#include <algorithm>
#include <exception>

#include "core/NodeColors.h"

namespace numerge::screens {

namespace {

// "rules_3" -> 3 for the book "rules"; -1 for a node of another book.
int PageIndex(const std::string& name, const std::string& prefix) {
    // The name needs at least one character after the underscore, so "rules_" is refused.
    if (name.size() <= prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0 ||
        name[prefix.size()] != '_')
        return -1;
    const std::string digits = name.substr(prefix.size() + 1);
    // Digits only, so a name such as "rules_title" is not taken for a page.
    if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
}

// Gives the start of the page nodes' names; a book other than kKeys falls back to the rules.
std::string Prefix(const std::string& book) {
    return book == HelpUIForm::kKeys ? "keys" : "rules";
}

}  // namespace

void HelpUIForm::Open(const std::string& book) {
    // Help that is already open changes its book instead of being opened a second time.
    if (auto* open = dynamic_cast<HelpUIForm*>(platform::UIManager::GetUIForm("HelpUI"))) {
        open->ShowBook(book);
        return;
    }
    platform::UIFormLogic* top = platform::UIManager::KeyForm();
    const std::string group = top ? top->GroupName() : "UIWindow";
    // The form gets a pointer to this local string, valid only until Open returns, so OnOpen must
    // not keep the pointer.
    std::string name = book;
    platform::UIManager::OpenUIForm("HelpUI", group, true, &name);
}

void HelpUIForm::OnInit(void* userData) {
    (void)userData;
    Bind("btn_next", "NextPage", [this] { NextPage(); });
    Bind("btn_previous", "PreviousPage", [this] { PreviousPage(); });
    Bind("btn_close", "CloseHelp", [this] { Close(); });
}

void HelpUIForm::OnOpen(void* userData) {
    ShowBook(userData ? *static_cast<const std::string*>(userData) : std::string(kRules));
}

void HelpUIForm::ShowBook(const std::string& book) {
    m_book = book == kKeys ? kKeys : kRules;
    const std::string prefix = Prefix(m_book);
    m_pages.clear();
    platform::Node* panel = Find("panel");
    for (const auto& child : panel->Children()) {
        const std::string& name = child->Name();
        const int index = PageIndex(name, prefix);
        // Pages of both books are hidden, as the book shown before may have left one visible.
        if (PageIndex(name, "rules") >= 0 || PageIndex(name, "keys") >= 0) child->SetActive(false);
        if (index < 0) continue;
        // Children may come in any order: if "rules_2" is met first, the list grows to three slots
        // and the page takes the last. A slot may stay unfilled, so ShowPage tests each node
        // before using it.
        if (static_cast<size_t>(index) >= m_pages.size()) m_pages.resize(static_cast<size_t>(index) + 1);
        m_pages[static_cast<size_t>(index)] = child.get();
    }
    ShowPage(0);
}

void HelpUIForm::ShowPage(int page) {
    // Without pages the upper bound below would be -1, under the lower bound, which std::clamp
    // does not allow.
    if (m_pages.empty()) return;
    m_page = std::clamp(page, 0, PageCount() - 1);
    for (int i = 0; i < PageCount(); ++i)
        if (platform::Node* n = m_pages[static_cast<size_t>(i)].Get()) n->SetActive(i == m_page);
    // Painted each time a page is shown, so a palette changed in the meantime is picked up.
    if (platform::Node* n = m_pages[static_cast<size_t>(m_page)].Get()) PaintTiles(n);
    Find("txt_page")->SetText(std::to_string(m_page + 1) + " / " + std::to_string(PageCount()));
    // At either end of the book its button has nothing to do: it is shown but dimmed.
    Find("btn_previous")->SetInteractable(m_page > 0);
    Find("btn_next")->SetInteractable(m_page + 1 < PageCount());
}

// No range check is needed here: on the last of five pages this asks for 5 and ShowPage brings it
// back to 4.
void HelpUIForm::NextPage() {
    ShowPage(m_page + 1);
}

void HelpUIForm::PreviousPage() {
    ShowPage(m_page - 1);
}

void HelpUIForm::PaintTiles(platform::Node* page) {
    // The pictures' tiles are the game's own: each takes its number's colours in the palette chosen.
    std::vector<platform::Node*> todo{page};
    // Walks the page's whole subtree with a list of its own instead of recursion; the order of
    // visits does not matter.
    while (!todo.empty()) {
        platform::Node* n = todo.back();
        todo.pop_back();
        for (const auto& c : n->Children()) todo.push_back(c.get());
        if (n->Name().rfind("tile_", 0) != 0 || n->GetText().empty()) continue;
        int value = 0;
        try {
            // Throws for text that does not start with a number or is out of range; such a tile
            // keeps its own colours.
            value = std::stoi(n->GetText());
        } catch (const std::exception&) {
            continue;
        }
        n->SetImageColor(core::NodeColor(value));
        n->SetTextColor(core::NodeDigitColor(value));
    }
}

bool HelpUIForm::OnBackKey() {
    Close();
    return true;
}

bool HelpUIForm::OnKey(platform::Key key, platform::KeyMods mods) {
    using platform::Key;
    // Ctrl combinations are reported as not handled, even with an arrow key.
    if (mods.ctrl) return false;
    switch (key) {
        case Key::Right:
        case Key::PageDown:
            NextPage();
            return true;
        case Key::Left:
        case Key::PageUp:
            PreviousPage();
            return true;
        default:
            return false;
    }
}

}  // namespace numerge::screens
