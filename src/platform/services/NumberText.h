#pragma once
// Numbers to and from text, the one way the game does it: the same digits in every build and in
// every locale (the decimal point is always '.'). Floating-point text does not go through
// <charconv>, which not every C++ library the game is built with provides for floating types.
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace numerge::platform {

// Floating-point text of the whole of `text`: [-]digits[.digits][(e|E)[+|-]digits] (digits on
// at least one side of the point), "inf", "infinity" or "nan" (any case). No leading '+', space
// or hexadecimal. `out` is set only when the text reads as a value in range: OutOfRange is a
// magnitude too large for the type, or too small to be anything but zero.
enum class NumberRead { Ok, NotANumber, OutOfRange };
NumberRead ReadFloating(std::string_view text, double& out);
NumberRead ReadFloating(std::string_view text, float& out);
inline bool ParseFloating(std::string_view text, double& out) {
    return ReadFloating(text, out) == NumberRead::Ok;
}
inline bool ParseFloating(std::string_view text, float& out) {
    return ReadFloating(text, out) == NumberRead::Ok;
}

// A number of the whole of `text`: an integer in decimal with an optional '-', or floating-point
// text as above. False, and `out` unchanged, when it is not one or does not fit the type.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        return ParseFloating(text, out);
    } else {
        static_assert(std::is_integral_v<T>);
        if (text.empty()) return false;
        T value{};
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (ec != std::errc() || ptr != end) return false;
        out = value;
        return true;
    }
}

// The shortest text that reads back as exactly the same value, written plainly ("0.25", "1500")
// or with an exponent ("1e+20", "2.5e-07") whichever is shorter (plainly when they tie).
std::string ShortestText(double v);
std::string ShortestText(float v);

// Scientific notation with `digits` digits after the point: "1.50e+03" for (1500, 2).
std::string ScientificText(double v, int digits);

}  // namespace numerge::platform
