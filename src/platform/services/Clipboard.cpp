/*
 * Keeps the last text in one shared state and hands each new one to a sink, if one is set.
 */
#include "platform/services/Clipboard.h"

namespace numerge::platform {

namespace {

struct ClipboardState {
    std::string text;
    Clipboard::Sink sink;
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

}  // namespace

void Clipboard::Set(const std::string& text) {
    State().text = text;
    // The text is stored first, so a sink that calls Text() reads the new one.
    if (State().sink) State().sink(text);
}

const std::string& Clipboard::Text() {
    return State().text;
}

void Clipboard::SetSink(Sink sink) {
    State().sink = std::move(sink);
}

void Clipboard::Clear() {
    // Removes the sink as well as the text.
    State() = ClipboardState{};
}

}  // namespace numerge::platform
