// Any text given to the layout loader either becomes a node tree or a FormError; nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/UIForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    numerge::fuzz::QuietOnce();
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto root = numerge::platform::LayoutLoader::Parse("Fuzz", text);
        // Walk what came out, as the form manager and the renderer would.
        if (root) (void)root->Find("btn_none");
    } catch (const numerge::platform::FormError&) {
    }
    return 0;
}
