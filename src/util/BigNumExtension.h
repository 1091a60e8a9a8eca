#pragma once
// Amounts too large for machine integers. An amount is a signed big integer holding the value × 100
// (the last two decimal digits are hundredths). Display uses caller-supplied unit symbols, one per
// group of `deg` decimal digits (e.g. 3 → K, M, B).
//
// Errors are thrown as standard exceptions with a readable text: std::invalid_argument for input
// that has no meaning (NaN, a negative base for Pow, an empty symbol list), std::domain_error for a
// division by zero, std::overflow_error for a value beyond what the operation can represent and
// std::runtime_error for BigToString before SetBigNumSymbol. Unreadable number texts read as 0.
#include <boost/multiprecision/cpp_int.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/OfflineAdd.h"

namespace numerge::util {

using BigInt = boost::multiprecision::cpp_int;

class BigNumExtension {
public:
    // The symbol dictionary in the caller's order: key → symbol. Only the first key counts: it is the
    // number of decimal digits in one group.
    using SymbolDictionary = std::vector<std::pair<int, std::string>>;

    static constexpr std::string_view E = "E";
    static constexpr std::string_view one = "1";
    static constexpr std::string_view slpit = ".";
    static constexpr std::string_view zero = "0";

    // Stores the symbols (values in order), the dictionary and deg = its first key. Throws
    // std::invalid_argument for an empty dictionary, a first key below 1 or a key given twice; the
    // symbols set before stay in force then.
    static void SetBigNumSymbol(const SymbolDictionary& symbol);
    static const std::vector<std::string>& bigNumSymbol();
    static const SymbolDictionary& bigNumSymbolDic();
    static int deg();  // 0 until SetBigNumSymbol runs

    // A decimal integer (optional sign, surrounding white space), × 100 if AutoBy100; anything else,
    // and an absent (null) text, reads as 0.
    static BigInt GetPowByString(std::string_view str, bool AutoBy100);
    static BigInt GetPowByString(const char* str, bool AutoBy100);
    // With split, only the part before the first "." is read (so "12.5" reads as 12).
    static BigInt GetPowByString(std::string_view str, bool split, bool AutoBy100);
    static BigInt GetPowByString(const char* str, bool split, bool AutoBy100);

    // The number of characters of the decimal text of input / 100, minus one.
    static int GetDigit(const BigInt& input);

    // big × coe, exact on coe's decimal text (7 significant digits for float, 15 for double), truncated.
    // An infinite coe counts as the largest finite value of its type. Throws std::invalid_argument
    // for a NaN coe.
    static BigInt MulityWithFloat(const BigInt& big, float coe);
    static BigInt MulityWithFloat(const BigInt& big, double coe);

    // big × trunc(coe × 10^7) / 10^7, truncated, or 1 when that is 0. Throws std::overflow_error when
    // coe × 10^7 is not finite.
    static BigInt MulityWithTest(const BigInt& big, float coe);

    // first / second as the nearest float (±infinity beyond the float range); 0 if either is 0.
    static float Division(const BigInt& first, const BigInt& second);
    // (coe × 100) / trunc(num × 100), truncated. Throws std::domain_error when trunc(num × 100) is 0,
    // std::invalid_argument for a NaN num, std::overflow_error when num × 100 is infinite.
    static BigInt Division(const BigInt& coe, float num);

    // The amount raised to a real power, to the three leading digits of its whole part and float
    // precision; the result is a whole amount (its hundredths are 0). Throws std::invalid_argument for
    // a negative amount or a non-finite power, std::domain_error for an amount below 1.00 raised to a
    // negative power, std::overflow_error for a result of more than a million digits.
    static BigInt Pow(const BigInt& big, float pow);

    // Display text: "0.05", "1.20", "1", "123", "1.00K", "123K", "1.23M"; negative amounts get a
    // leading "-". Throws std::runtime_error for an amount of 1.00 or more before SetBigNumSymbol.
    static std::string BigToString(const BigInt& big);

    // Income of the period starTime..endTime at Speed per time unit, with the boosts that overlap it.
    // A period that ends before it starts earns nothing (logged as a warning).
    static BigInt OfflineGain(long long starTime, long long endTime, const BigInt& Speed,
                              const std::vector<OfflineAdd>& offlineAddList);

    // value × LessValue and value − LessValue in decimal arithmetic on 15-significant-digit operands,
    // so 0.1 × 3 gives the double 0.3. Throw std::invalid_argument for NaN or infinite operands and
    // std::overflow_error for a result beyond the range of a double.
    static double MultiplyFloat(double value, double LessValue);
    static double ReductDouble(double value, double LessValue);

    // The text MulityWithFloat reads coe from: the general form with `significantDigits` digits, or
    // the fixed form with two decimals where the general form would take an exponent.
    static std::string CoefficientText(double coe, int significantDigits);
};

}  // namespace numerge::util
