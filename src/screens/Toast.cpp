#include "screens/Toast.h"

#include "platform/engine/Scheduler.h"
#include "platform/engine/UIManager.h"

namespace numerge::screens {

void ShowToast(const std::string& key) {
    ShowToastText(platform::UIManager::Localize(key));
}

void ShowToastText(const std::string& text) {
    using namespace platform;
    UIFormLogic* form = UIManager::KeyForm();
    if (!form || !form->Root()) return;
    if (Node* old = form->Root()->FindChild("toast")) Destroy(old);
    Node* toast = form->Root()->CreateChild("toast");
    toast->SetLocalPosition({0, 560});
    toast->SetSize({920, 120});
    toast->AddImage(Color{0x10, 0x16, 0x1D, 0xE6}, 60);
    Node* label = toast->CreateChild("txt_toast");
    label->SetSize({880, 100});
    TextWidget& t = label->AddText(text);
    t.fontSize = 44;
    t.color = Color{0xF5, 0xF7, 0xFA, 0xFF};
    NodeRef ref = toast->Ref();
    Scheduler::Invoke(*form, "HideToast", kToastSeconds, [ref] {
        if (Node* n = ref.Get()) Destroy(n);
    });
}

}  // namespace numerge::screens
