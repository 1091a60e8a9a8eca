/*
 * Looks up a text by key and puts the arguments into its numbered places.
 */
#include "core/Texts.h"

#include "platform/engine/UIManager.h"

namespace numerge::core {

// Only places of one or two digits are filled, so "{}" and "{100}" stay as written, and std::stoul
// gets digits alone and cannot throw. When a brace opens no valid place, just that brace is copied
// and the scan goes on behind it: "{{0}" with "A" gives "{A".
std::string FillPlaces(std::string text, const std::vector<std::string>& args) {
    // One pass from left to right, so an argument that itself holds "{1}" is not filled again.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            const size_t close = text.find('}', i + 1);
            if (close != std::string::npos && close > i + 1 && close - i <= 3) {
                const std::string digits = text.substr(i + 1, close - i - 1);
                if (digits.find_first_not_of("0123456789") == std::string::npos) {
                    const size_t index = std::stoul(digits);
                    if (index < args.size()) {
                        out += args[index];
                        i = close + 1;
                        continue;
                    }
                }
            }
        }
        out += text[i++];
    }
    return out;
}

std::string Localized(const std::string& key, const std::vector<std::string>& args) {
    return FillPlaces(platform::UIManager::Localize(key), args);
}

}  // namespace numerge::core
