#include "screens/Toast.h"

#include "platform/engine/Arrangement.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/UIManager.h"

namespace numerge::screens {

namespace {

// From the bottom edge to the toast's centre: clear of the ad banner's strip and, in landscape, of
// the dialogs' buttons (which stand higher up there).
constexpr float kToastFromBottom = 400;
constexpr float kToastFromBottomLandscape = 250;

// `key`: the dictionary key of the text, when it is one (empty for a text put together).
void Show(const std::string& text, const std::string& key) {
    using namespace platform;
    UIFormLogic* form = UIManager::KeyForm();
    if (!form || !form->Root()) return;
    if (Node* old = form->Root()->FindChild("toast")) Destroy(old);
    Node* toast = form->Root()->CreateChild("toast");
    // Low on the screen in every arrangement, from the form root at the screen's centre.
    const bool landscape = Arrangements::Current() == Arrangement::Landscape;
    toast->SetLocalPosition(
        {0, Arrangements::DesignSize().y / 2 - (landscape ? kToastFromBottomLandscape : kToastFromBottom)});
    toast->SetSize({920, 120});
    toast->AddImage(Color{0x10, 0x16, 0x1D, 0xE6}, 60);
    Node* label = toast->CreateChild("txt_toast");
    label->SetSize({880, 100});
    TextWidget& t = label->AddText(text);
    t.key = key;  // a change of language reaches a dictionary text too
    t.fontSize = 44;
    t.color = Color{0xF5, 0xF7, 0xFA, 0xFF};
    // A note that came up by itself holds the form it lies on a moment, as a dialog would: the key
    // or tap the player was about to give was not meant for what the note now says.
    if (!UIManager::InPlayerInput()) UIManager::HoldInput(form);
    NodeRef ref = toast->Ref();
    Scheduler::Invoke(*form, "HideToast", kToastSeconds, [ref] {
        if (Node* n = ref.Get()) Destroy(n);
    });
}

}  // namespace

void ShowToast(const std::string& key) {
    Show(platform::UIManager::Localize(key), key);
}

void ShowToastText(const std::string& text) {
    Show(text, {});
}

}  // namespace numerge::screens
