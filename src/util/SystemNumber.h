/*
 * Constants only, no functions: one float rate, three text templates with an open slot, and
 * arbitrary-precision integers from ten to two hundred.
 */
#pragma once
// Shared numeric and text constants of the big-number toolkit's callers.
#include <boost/multiprecision/cpp_int.hpp>

namespace numerge::util {

struct SystemNumber {
    static constexpr float PaperAtkIncream = 0.15f;
    // The {0} is stored as plain text; the code that uses a template has to fill it in.
    static constexpr const char* WeaponName = "WeaponName{0}";
    static constexpr const char* WeaponContent = "WeaponContent{0}";
    static constexpr const char* AffixesContent = "AffixesContent{0}";

    // Being inline, each value is one object shared by all source files that include this header.
    static inline const boost::multiprecision::cpp_int TEN{10};
    static inline const boost::multiprecision::cpp_int Twenty{20};
    static inline const boost::multiprecision::cpp_int Thirty{30};
    static inline const boost::multiprecision::cpp_int Forty{40};
    static inline const boost::multiprecision::cpp_int Fifty{50};
    static inline const boost::multiprecision::cpp_int Sixty{60};
    static inline const boost::multiprecision::cpp_int Seventy{70};
    static inline const boost::multiprecision::cpp_int Eighty{80};
    static inline const boost::multiprecision::cpp_int Ninety{90};
    static inline const boost::multiprecision::cpp_int OneHundred{100};
    static inline const boost::multiprecision::cpp_int TwoHundred{200};
};

}  // namespace numerge::util
