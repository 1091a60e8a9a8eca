#pragma once
// Every call from the platform into game code runs inside Guarded(): an escaping exception is logged
// at error level with its text and the frame goes on. Nothing ends the game.
#include <exception>
#include <string>
#include <utility>

#include "platform/Log.h"

namespace numerge::platform {

template <class F>
bool Guarded(const char* what, F&& f) noexcept {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + ": " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + ": unknown exception");
    }
    return false;
}

}  // namespace numerge::platform
