// Any text given to the layout loader either becomes a node tree or a FormError; nothing else. A
// byte-order mark in front changes nothing: both refuse it, or both give the same tree.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/engine/LayoutLoader.h"
#include "platform/engine/UIForm.h"

namespace {

void Describe(const numerge::platform::Node& n, std::ostringstream& out) {
    out << n.Name() << '|' << n.LocalPosition().x << ',' << n.LocalPosition().y << '|' << n.Size().x << ','
        << n.Size().y << '|' << n.Scale() << '|' << n.Rotation() << '|' << n.ActiveSelf() << n.BlocksInput();
    if (const auto* i = n.Image()) out << "|i" << i->color.ToHex() << i->cornerRadius << i->sprite;
    if (const auto* t = n.Text())
        out << "|t" << t->text << '|' << t->key << '|' << t->fontSize << t->color.ToHex()
            << static_cast<int>(t->align) << t->bold;
    if (const auto* b = n.Button()) out << "|b" << b->handler << b->interactable;
    out << '{';
    for (const auto& child : n.Children()) Describe(*child, out);
    out << '}';
}

// The tree's description, or "" when the text is refused.
std::string Read(const std::string& text) {
    try {
        auto root = numerge::platform::LayoutLoader::Parse("Fuzz", text);
        // Walk what came out, as the form manager and the renderer would.
        if (!root) numerge::fuzz::Finding();
        (void)root->Find("btn_none");
        std::ostringstream out;
        out.precision(9);
        Describe(*root, out);
        return out.str();
    } catch (const numerge::platform::FormError&) {
        return "";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    numerge::fuzz::QuietOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string tree = Read(text);
    const std::string bom = "\xEF\xBB\xBF";
    // (A text that already begins with a mark would get a second one, which is not JSON.)
    if (text.rfind(bom, 0) != 0 && Read(bom + text) != tree) numerge::fuzz::Finding();
    return 0;
}
