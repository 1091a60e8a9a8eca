#pragma once
// Every call from the platform into game code runs inside Guarded(): an escaping exception is logged
// at error level with its text and the frame goes on. Nothing ends the game.
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/services/Log.h"

namespace numerge::platform {

// `what` returns the words that name the call in the log line. They are made only when something
// escaped, so a call made every frame builds no name.
template <class What, class F>
requires std::is_invocable_r_v<std::string, What&>
bool Guarded(What&& what, F&& f) noexcept {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        Log::Error(what() + ": " + e.what());
    } catch (...) {
        Log::Error(what() + ": unknown exception");
    }
    return false;
}

// The same, named by a fixed text.
template <class F>
bool Guarded(const char* what, F&& f) noexcept {
    return Guarded([what] { return std::string(what); }, std::forward<F>(f));
}

}  // namespace numerge::platform
