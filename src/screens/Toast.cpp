#include "screens/Toast.h"

#include "platform/engine/Arrangement.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/UIManager.h"

namespace numerge::screens {

namespace {
constexpr float kToastFromBottom = 400;
}  // namespace

void ShowToast(const std::string& key) {
    using namespace platform;
    UIFormLogic* form = UIManager::KeyForm();
    if (!form || !form->Root()) return;
    if (Node* old = form->Root()->FindChild("toast")) Destroy(old);
    Node* toast = form->Root()->CreateChild("toast");
    // Low on the screen, in every arrangement: 400 design units above the bottom edge (above the
    // ad banner's strip), from the form root at the screen's centre.
    toast->SetLocalPosition({0, Arrangements::DesignSize().y / 2 - kToastFromBottom});
    toast->SetSize({920, 120});
    toast->AddImage(Color{0x10, 0x16, 0x1D, 0xE6}, 60);
    Node* text = toast->CreateChild("txt_toast");
    text->SetSize({880, 100});
    TextWidget& t = text->AddText(UIManager::Localize(key));
    t.key = key;  // a change of language reaches it too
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

}  // namespace numerge::screens
