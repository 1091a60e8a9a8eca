/*
 * Converts floating-point text with the C library's strtod, strtof and snprintf, fenced in so that
 * the locale and their looser syntax do not show. Reading checks the form of the text first, then
 * converts it under the "C" locale and sorts out range errors. Writing the shortest text uses both
 * directions: it prints with more and more digits until the reader gives the same value back, then
 * lays those digits out with or without an exponent.
 */
#include "platform/services/NumberText.h"

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace numerge::platform {

namespace {

// The "C" locale for the length of a conversion on this thread, so the point is always '.'.
class ClassicLocale {
public:
    ClassicLocale() {
        // Made once and kept for the whole run. uselocale changes the calling thread only, and the
        // locale it returns is put back by the destructor.
        static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (classic) m_old = uselocale(classic);
    }
    ~ClassicLocale() {
        if (m_old) uselocale(m_old);
    }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    locale_t m_old = static_cast<locale_t>(nullptr);
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only the text is folded to lower case, so the word must be given in lower case.
bool SameWord(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != word[i]) return false;
    }
    return true;
}

// True when the whole text is floating-point text of the accepted form.
bool WellFormed(std::string_view text) {
    // This check keeps out forms strtod would take: leading spaces, a '+', hexadecimal,
    // "nan(...)".
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    const std::string_view rest = text.substr(i);
    if (SameWord(rest, "inf") || SameWord(rest, "infinity") || SameWord(rest, "nan")) return true;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    // "5." and ".5" pass, while "." and "-" have no digit and fail.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == text.size();
}

template <class T>
NumberRead Parse(std::string_view text, T& out) {
    if (!WellFormed(text)) return NumberRead::NotANumber;
    // A view need not end in a zero byte, which strtod needs, so the text is copied: up to 63
    // characters here, longer text into the string.
    char small[64];
    std::string large;
    const char* z = small;
    if (text.size() < sizeof small) {
        text.copy(small, text.size());
        small[text.size()] = '\0';
    } else {
        large.assign(text);
        z = large.c_str();
    }
    const ClassicLocale classic;
    char* end = nullptr;
    errno = 0;
    T value;
    // A float is read directly, since going through double could round twice and land on a
    // neighbouring value.
    if constexpr (std::is_same_v<T, float>)
        value = std::strtof(z, &end);
    else
        value = std::strtod(z, &end);
    if (end != z + text.size()) return NumberRead::NotANumber;
    // Too large a magnitude, or too small to be anything but zero: out of range, as <charconv> says.
    if (errno == ERANGE && (std::isinf(value) || value == 0)) return NumberRead::OutOfRange;
    // A subnormal such as 1e-310 may also set ERANGE, but it is not zero and is accepted.
    out = value;
    return NumberRead::Ok;
}

template <class T>
std::string Printed(const char* format, int precision, T v) {
    const ClassicLocale classic;
    char buf[400];  // the longest: a whole double of 309 digits with its sign
    const int n = std::snprintf(buf, sizeof buf, format, precision, static_cast<double>(v));
    return n > 0 && static_cast<size_t>(n) < sizeof buf ? std::string(buf, static_cast<size_t>(n))
                                                        : std::string();
}

template <class T>
std::string Shortest(T v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    const std::string sign = std::signbit(v) ? "-" : "";
    // Keeps the sign of a negative zero: "-0".
    if (v == 0) return sign + "0";
    const T magnitude = std::fabs(v);
    // The fewest significant digits that read back exactly, in scientific form: "d.ddde+X".
    std::string sci;
    // max_digits10 digits (17 for double, 9 for float) are enough for any value to read back. For
    // 0.25, one digit gives "2e-01", which differs; two give "2.5e-01", which matches.
    for (int digits = 1; digits <= std::numeric_limits<T>::max_digits10; ++digits) {
        sci = Printed("%.*e", digits - 1, magnitude);
        T back{};
        if (Parse(std::string_view(sci), back) == NumberRead::Ok && back == magnitude) break;
    }
    const size_t e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    const int exponent = std::atoi(sci.c_str() + e + 1);
    std::string figures;
    for (char c : mantissa)
        if (c != '.') figures += c;
    // The same figures without an exponent.
    std::string plain;
    if (exponent >= 0) {
        // Digits before the point: 12.5 has figures "125" and exponent 1, so two are whole, giving
        // "12.5".
        const size_t whole = static_cast<size_t>(exponent) + 1;
        if (figures.size() <= whole) {
            // Padding the figures with zeros could give other digits: the double 2^63 prints as
            // 9223372036854775808, though its shortest figures end in 776.
            plain = Printed("%.*f", 0, magnitude);  // a whole number: its exact digits
        } else {
            plain = figures.substr(0, whole) + "." + figures.substr(whole);
        }
    } else {
        // 0.00025 has figures "25" and exponent -4, so three zeros follow the point.
        plain = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + figures;
    }
    // The exponent as <charconv> writes it: a sign and at least two digits.
    std::string scientific = figures.substr(0, 1) + (figures.size() > 1 ? "." + figures.substr(1) : "") +
                             "e" + (exponent < 0 ? "-" : "+") + (std::abs(exponent) < 10 ? "0" : "") +
                             std::to_string(std::abs(exponent));
    // 0.00025 and 2.5e-04 are both seven characters, so the plain form wins; 2.5e-07 beats
    // 0.00000025.
    return sign + (plain.size() <= scientific.size() ? plain : scientific);
}

}  // namespace

NumberRead ReadFloating(std::string_view text, double& out) {
    return Parse(text, out);
}

NumberRead ReadFloating(std::string_view text, float& out) {
    return Parse(text, out);
}

std::string ShortestText(double v) {
    return Shortest(v);
}

std::string ShortestText(float v) {
    return Shortest(v);
}

std::string ScientificText(double v, int digits) {
    // snprintf treats a negative precision as if none were given, which would print six digits;
    // the upper limit keeps the text well inside Printed's buffer.
    if (digits < 0) digits = 0;
    if (digits > 40) digits = 40;
    return Printed("%.*e", digits, v);
}

}  // namespace numerge::platform
