#pragma once
// The system clipboard as the game sees it: a text is put there, and whoever runs the game decides
// where it goes (the window's clipboard, or standard output of the headless program). The last text
// is kept, so tests can read it back.
#include <functional>
#include <string>

namespace numerge::platform {

class Clipboard {
public:
    using Sink = std::function<void(const std::string& text)>;
    static void Set(const std::string& text);
    static const std::string& Text();
    // Where texts go from now on; none: they are only kept.
    static void SetSink(Sink sink);
    static void Clear();
};

}  // namespace numerge::platform
