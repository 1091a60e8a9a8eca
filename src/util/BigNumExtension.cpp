/*
 * Reads, scales, divides, raises and displays amounts held as big integers in hundredths, and
 * totals offline income with them. MulityWithFloat multiplies by the coefficient's rounded decimal
 * text instead of its binary value, and Pow ends on that same path once it has split its result
 * into a power of ten and a float factor. Integer divisions truncate toward zero. The unit symbols
 * and the group size live in one shared state that is made on first use and dropped by a process
 * reset; BigToString depends on it, while the arithmetic does not.
 */
#include "util/BigNumExtension.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include "platform/engine/Engine.h"
#include "platform/services/Log.h"
#include "platform/services/NumberText.h"

namespace numerge::util {

namespace {

// The largest power we build digit by digit; beyond it the amount would not fit in memory sensibly.
constexpr double kMaxPowDigits = 1e6;

// What SetBigNumSymbol stores. symbols holds the values of dic in the same order, so symbols[0]
// stands for one group of deg digits, symbols[1] for two, and so on. A deg of 0 means nothing has
// been set.
struct SymbolState {
    std::vector<std::string> symbols;
    BigNumExtension::SymbolDictionary dic;
    int deg = 0;
};

std::unique_ptr<SymbolState>& StateSlot() {
    static std::unique_ptr<SymbolState> state;
    return state;
}

// Makes the state on first use and registers its destruction in the same step, so each state gets
// one reset callback. After a reset the next call starts again without symbols and with deg 0.
SymbolState& State() {
    auto& slot = StateSlot();
    if (!slot) {
        slot = std::make_unique<SymbolState>();
        platform::ProcessReset::Register([] { StateSlot().reset(); });
    }
    return *slot;
}

BigInt TenPow(unsigned n) {
    return boost::multiprecision::pow(BigInt(10), n);
}

// A run of decimal digits as an integer. The digits are handed over without leading zeros, which the
// big integer's text constructor would take for an octal prefix.
BigInt FromDigits(std::string_view digits) {
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return 0;
    return BigInt(std::string(digits.substr(first)));
}

// White space around a number: tab to carriage return, and space.
bool IsParseSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Trims white space, takes one optional sign and then accepts digits alone. " -123 " gives -123,
// while "-", "1 2", "12.5" and "1e3" give 0, which a caller cannot tell from a real zero.
BigInt ParseInteger(std::string_view str) {
    while (!str.empty() && IsParseSpace(str.front())) str.remove_prefix(1);
    while (!str.empty() && IsParseSpace(str.back())) str.remove_suffix(1);
    bool negative = false;
    if (!str.empty() && (str.front() == '+' || str.front() == '-')) {
        negative = str.front() == '-';
        str.remove_prefix(1);
    }
    if (str.empty() || !std::all_of(str.begin(), str.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    BigInt value = FromDigits(str);
    return negative ? BigInt(-value) : value;
}

// Reads a float from text we built ourselves (digits, ".", exponent); locale-independent.
float ReadFloat(const std::string& text) {
    float value = 0.0f;
    const platform::NumberRead read = platform::ReadFloating(text, value);
    if (read == platform::NumberRead::OutOfRange) {
        // Only magnitudes can be out of range here: a negative exponent underflows to 0.
        bool tiny = text.find("e-") != std::string::npos;
        value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
        if (!text.empty() && text.front() == '-') value = -value;
    } else if (read != platform::NumberRead::Ok) {
        throw std::invalid_argument("not a number: " + text);
    }
    return value;
}

BigInt MulityExact(const BigInt& big, double coe, int significantDigits) {
    if (std::isnan(coe)) throw std::invalid_argument("MulityWithFloat: the coefficient is not a number");
    // The sign travels apart from the digits, because the loop below drops the "-" of the text.
    const int s = coe > 0 ? 1 : (coe < 0 ? -1 : 0);
    if (s == 0) return 0;
    const std::string text = BigNumExtension::CoefficientText(coe, significantDigits);
    std::string digits;
    int k = 0;
    bool afterPoint = false;
    for (char c : text) {
        if (c == '.') {
            afterPoint = true;
        } else if (c != '-') {
            digits += c;
            if (afterPoint) ++k;
        }
    }
    BigInt product = big * s * FromDigits(digits);
    // Dividing once at the very end loses a fraction only here: 101 × 1.5 is 1515 / 10 = 151, and
    // -101 × 1.5 gives -151.
    return product / TenPow(static_cast<unsigned>(k));
}

// Cuts a shown number to its first four characters, but never into its whole digits: with groups of
// five or more digits the whole part alone can be longer than four.
std::string CutToFour(const std::string& number) {
    // "12.345" becomes "12.3"; "123.45" becomes "123.", whose bare point BigToString drops;
    // "12345.678" keeps its five whole digits.
    const size_t dot = number.find(BigNumExtension::slpit);
    const size_t keep = std::max<size_t>(4, dot == std::string::npos ? number.size() : dot);
    return number.substr(0, keep);
}

}  // namespace

void BigNumExtension::SetBigNumSymbol(const SymbolDictionary& symbol) {
    if (symbol.empty()) throw std::invalid_argument("SetBigNumSymbol: no symbols given");
    if (symbol.front().first < 1) {
        throw std::invalid_argument("SetBigNumSymbol: digits per group must be at least 1, got " +
                                    std::to_string(symbol.front().first));
    }
    std::set<int> keys;
    for (const auto& entry : symbol) {
        if (!keys.insert(entry.first).second) {
            throw std::invalid_argument("SetBigNumSymbol: the key " + std::to_string(entry.first) +
                                        " is given twice");
        }
    }
    // Written only after the checks have passed, so dic, symbols and deg keep matching each other
    // when a dictionary is refused.
    SymbolState& state = State();
    state.dic = symbol;
    state.symbols.clear();
    for (const auto& entry : symbol) state.symbols.push_back(entry.second);
    state.deg = symbol.front().first;
}

// The reference points into the shared state: a later SetBigNumSymbol changes what it shows, and a
// process reset ends its life.
const std::vector<std::string>& BigNumExtension::bigNumSymbol() {
    return State().symbols;
}
const BigNumExtension::SymbolDictionary& BigNumExtension::bigNumSymbolDic() {
    return State().dic;
}
int BigNumExtension::deg() {
    return State().deg;
}

// Without AutoBy100 the number is taken as hundredths already: "5" gives 5, which is 0.05, and
// with it 500, which is 5.00.
BigInt BigNumExtension::GetPowByString(std::string_view str, bool AutoBy100) {
    BigInt value = ParseInteger(str);
    return AutoBy100 ? BigInt(value * 100) : value;
}

// Null is caught here because a string_view must not be built from a null pointer.
BigInt BigNumExtension::GetPowByString(const char* str, bool AutoBy100) {
    return str == nullptr ? BigInt(0) : GetPowByString(std::string_view(str), AutoBy100);
}

// Cuts at the first point before parsing, so "12.5" with AutoBy100 gives 1200 and the fraction is
// lost. Text without a point is read whole; ".5" leaves nothing to read and gives 0.
BigInt BigNumExtension::GetPowByString(std::string_view str, bool split, bool AutoBy100) {
    if (split) {
        if (str.empty()) return 0;
        str = str.substr(0, str.find(slpit));
    }
    return GetPowByString(str, AutoBy100);
}

BigInt BigNumExtension::GetPowByString(const char* str, bool split, bool AutoBy100) {
    return str == nullptr ? BigInt(0) : GetPowByString(std::string_view(str), split, AutoBy100);
}

// For amounts of 1.00 or more this is the power of ten of the whole part: 12345 is 123.45, whose
// "123" gives 2. A minus sign counts as a character, so -12345 gives 3.
int BigNumExtension::GetDigit(const BigInt& input) {
    return static_cast<int>(BigInt(input / 100).str().size()) - 1;
}

std::string BigNumExtension::CoefficientText(double coe, int significantDigits) {
    if (std::isnan(coe)) throw std::invalid_argument("CoefficientText: not a number");
    if (significantDigits < 1 || significantDigits > 17) {
        throw std::invalid_argument("CoefficientText: significant digits must be 1 to 17");
    }
    if (coe == 0) return std::string(zero);
    // The rounding to significantDigits happens here. 1500 at 7 digits is "1.500000e+03", which
    // leaves digits "15" and exponent 3 once the zeros are stripped.
    const std::string sci = platform::ScientificText(std::fabs(coe), significantDigits - 1);  // d.ddddde+XX
    const size_t ePos = sci.find('e');
    // With one significant digit there is no point and the e stands at index 1, so nothing follows
    // the first digit.
    std::string digits = sci.substr(0, 1) + (ePos > 2 ? sci.substr(2, ePos - 2) : "");
    const int exponent = std::stoi(sci.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int size = static_cast<int>(digits.size());

    std::string body;
    // These are the bounds of printf's %g. At 7 digits, 1500 gives "1500" and 12.5 gives "12.5";
    // 12345678 has exponent 7, so it takes the next branch and becomes "12345680.00".
    if (exponent > -5 && exponent < significantDigits) {
        // The general form is fixed-point here.
        if (exponent >= 0) {
            const int intLen = exponent + 1;
            body = size <= intLen ? digits + std::string(intLen - size, '0')
                                  : digits.substr(0, intLen) + "." + digits.substr(intLen);
        } else {
            // 0.05 has digits "5" and exponent -2, so one zero goes between the point and the
            // digit.
            body = "0." + std::string(-exponent - 1, '0') + digits;
        }
    } else if (exponent >= significantDigits) {
        // The general form would take an exponent: fixed with two decimals, from the same digits.
        body = digits + std::string(exponent + 1 - size, '0') + ".00";
    } else {
        body = "0.00";  // below 0.0001, which two decimals cannot show
    }
    return (coe < 0 ? "-" : "") + body;
}

// Seven digits hide the noise of widening to double: 0.1f widens to about 0.1000000015, which
// reads as 0.1, so 1000 × 0.1f is exactly 100.
BigInt BigNumExtension::MulityWithFloat(const BigInt& big, float coe) {
    if (std::isinf(coe)) coe = std::copysign(std::numeric_limits<float>::max(), coe);
    return MulityExact(big, static_cast<double>(coe), 7);
}

// Fifteen digits bring back a coefficient written as 0.29 as exactly 29 / 100, where binary
// arithmetic puts 100 × 0.29 just under 29 and truncation would give 28.
BigInt BigNumExtension::MulityWithFloat(const BigInt& big, double coe) {
    if (std::isinf(coe)) coe = std::copysign(std::numeric_limits<double>::max(), coe);
    return MulityExact(big, coe, 15);
}

// Uses fixed point with seven decimals instead of decimal text: 250 × 1.5 is 250 × 15000000 /
// 10000000 = 375. A result of 0 is lifted to 1, so 5 × 0.1f gives 1, and so does an amount of 0.
BigInt BigNumExtension::MulityWithTest(const BigInt& big, float coe) {
    const float scaled = coe * 10000000.0f;
    if (!std::isfinite(scaled))
        throw std::overflow_error("MulityWithTest: the coefficient × 10^7 is not finite");
    const BigInt c(std::trunc(scaled));
    BigInt result = big * c / 10000000;
    return result == 0 ? BigInt(1) : result;
}

float BigNumExtension::Division(const BigInt& first, const BigInt& second) {
    if (first == 0 || second == 0) return 0.0f;
    const bool negative = (first < 0) != (second < 0);
    const BigInt a = boost::multiprecision::abs(first);
    const BigInt b = boost::multiprecision::abs(second);
    // The difference in digit counts gives the quotient's size to within a factor of ten. Above 40
    // the quotient exceeds 10^40, past the largest float of about 3.4 × 10^38; below -50 it is
    // under the smallest one.
    const int magnitude = static_cast<int>(a.str().size()) - static_cast<int>(b.str().size());
    float value;
    if (magnitude > 40) {
        value = std::numeric_limits<float>::infinity();
    } else if (magnitude < -50) {
        value = 0.0f;
    } else {
        // A quotient of twenty-odd digits, then one correctly rounded read.
        const int k = 20 - magnitude;
        // k scales the quotient to 20 or 21 digits: 1 / 3 has magnitude 0 and k = 20, so q is
        // twenty threes, read with "e-20". For a negative k the divisor is scaled instead, since
        // TenPow takes no negative power.
        const BigInt q = k >= 0 ? BigInt(a * TenPow(static_cast<unsigned>(k)) / b)
                                : BigInt(a / (b * TenPow(static_cast<unsigned>(-k))));
        value = ReadFloat(q.str() + "e" + std::to_string(-k));
    }
    return negative ? -value : value;
}

// The divisor keeps two decimals and the rest is cut. 10.00 / 2.5 is 1000 × 100 / 250 = 400, which
// is 4.00.
BigInt BigNumExtension::Division(const BigInt& coe, float num) {
    if (std::isnan(num)) throw std::invalid_argument("Division: the divisor is not a number");
    const float scaled = num * 100.0f;
    if (!std::isfinite(scaled)) throw std::overflow_error("Division: the divisor × 100 is not finite");
    const BigInt divisor(std::trunc(scaled));
    if (divisor == 0) throw std::domain_error("Division: the divisor × 100 is below 1, division by zero");
    return coe * 100 / divisor;
}

// Takes the whole part as d.dd × 10^e and raises both factors apart; the whole part of e × pow
// becomes n, and its remainder goes into coe. For 250.00 squared, m is 6.25 and n is 4, so 10^4 ×
// 6.25 = 62500, then × 100 for the hundredths.
BigInt BigNumExtension::Pow(const BigInt& big, float pow) {
    if (!std::isfinite(pow)) throw std::invalid_argument("Pow: the power is not finite");
    if (big < 0) throw std::invalid_argument("Pow: the amount is negative");
    const std::string t = BigInt(big / 100).str();
    // The leading three digits of the whole part as d.dd.
    const std::string lead = t.substr(0, 1) + "." + (t.size() > 1 ? t[1] : '0') + (t.size() > 2 ? t[2] : '0');
    const float leading = ReadFloat(lead);
    if (leading == 0.0f && pow < 0.0f) {
        throw std::domain_error("Pow: an amount below 1.00 to a negative power divides by zero");
    }
    const float m = static_cast<float>(std::pow(static_cast<double>(leading), static_cast<double>(pow)));
    const int e = static_cast<int>(t.size()) - 1;
    const double x = e * static_cast<double>(pow);
    if (x > kMaxPowDigits) throw std::overflow_error("Pow: the result has too many digits");
    // Below one power of ten the whole part is 0 (m^pow ≤ 1 here, as the power is negative).
    if (x <= -1.0) return 0;
    // The cast cuts toward zero, so an x between -1 and 0 gives n = 0 and its negative remainder
    // shrinks coe. n must not be negative, as TenPow takes an unsigned power.
    long long n = static_cast<long long>(x);
    float coe = m * static_cast<float>(std::pow(10.0, static_cast<double>(static_cast<float>(x - n))));
    if (!std::isfinite(coe)) {
        // The leading digits' power left the float range: carry its decimal exponent into n.
        const double l = static_cast<double>(pow) * std::log10(static_cast<double>(leading)) + (x - n);
        // For 9.00 to the power 100, l is about 95.42: n grows by 95 and coe becomes about 2.66,
        // back in float range.
        const double whole = std::floor(l);
        if (n + whole > kMaxPowDigits) throw std::overflow_error("Pow: the result has too many digits");
        n += static_cast<long long>(whole);
        coe = static_cast<float>(std::pow(10.0, l - whole));
    }
    return MulityWithFloat(TenPow(static_cast<unsigned>(n)), coe) * 100;
}

std::string BigNumExtension::BigToString(const BigInt& big) {
    if (big == 0) return std::string(zero);
    if (big < 0) return "-" + BigToString(-big);
    const std::string t = big.str();
    const size_t len = t.size();
    const SymbolState& state = State();
    std::string number;
    std::string symbol;
    // Two digits are hundredths, so this holds while the whole part has at most deg digits. While
    // deg is 0 it still lets amounts below 1.00 through.
    if (len <= static_cast<size_t>(state.deg) + 2) {
        // Below one group: the amount with its hundredths, no symbol.
        number = t.size() < 2 ? std::string(2 - t.size(), '0') + t : t;
        number.insert(number.size() - 2, slpit);
        // With deg 3, 5 turns into "05", ".05" and then "0.05", while 12345 turns into "123.45"
        // and is cut to "123.".
        if (len > 3) {
            number = CutToFour(number);
        } else if (number.size() < 4) {
            number = std::string(4 - number.size(), '0') + number;
        }
    } else {
        if (state.symbols.empty()) {
            throw std::runtime_error(
                "BigToString: no unit symbols for an amount of 1.00 or more; call SetBigNumSymbol first");
        }
        const std::string whole = BigInt(big / 100).str();
        const size_t n = whole.size();
        const size_t deg = static_cast<size_t>(state.deg);
        // A whole part that fills its groups exactly stays in the smaller unit. With deg 3, 123456
        // has n = 6, so groups drops from 2 to 1 and 123 of symbols[0] is shown; 12345 shows as
        // 12.3.
        size_t groups = n / deg;
        if (n % deg == 0) --groups;
        if (groups <= state.symbols.size()) {
            symbol = state.symbols[groups - 1];
            number = whole;
            number.insert(n - groups * deg, slpit);
            number = CutToFour(number);
        } else {
            // More groups than symbols: the whole count of the largest unit, so the figure stays true.
            symbol = state.symbols.back();
            // With deg 3 and a single symbol, 1234567890 keeps its first 7 digits and shows as
            // 1234567 of that unit.
            number = whole.substr(0, n - state.symbols.size() * deg);
        }
    }
    const size_t dot = number.find(slpit);
    // Only short amounts lose zero decimals: "1.00" becomes "1" and "10.0" becomes "10". With deg
    // 3 an amount with a unit has at least 6 digits, so it keeps its "1.00".
    if (len <= 5 && dot != std::string::npos &&
        std::all_of(number.begin() + static_cast<long>(dot) + 1, number.end(),
                    [](char c) { return c == '0'; })) {
        number.erase(dot);
    }
    if (!number.empty() && number.back() == '.') number.pop_back();
    return number + symbol;
}

// A boost's multiple counts in ten-thousandths and comes on top of the base income. 100 time units
// at Speed 10 earn 1000; a boost of 5000 over 40 of them adds 40 × 10 × 5000 / 10000 = 200. Boosts
// that overlap one another add up.
BigInt BigNumExtension::OfflineGain(long long starTime, long long endTime, const BigInt& Speed,
                                    const std::vector<OfflineAdd>& offlineAddList) {
    if (endTime < starTime) {
        // A clock set back: the period is empty rather than a loss.
        platform::Log::Warning("offline period ends before it starts (" + std::to_string(starTime) + " to " +
                               std::to_string(endTime) + "): no offline income");
        return 0;
    }
    // Widened to BigInt before the subtraction, so times far apart cannot overflow a long long.
    const BigInt base = (BigInt(endTime) - starTime) * Speed;
    BigInt extra = 0;
    for (const OfflineAdd& boost : offlineAddList) {
        // A boost that merely touches an edge of the period has no overlap and is left out.
        if (!(boost.endTime > starTime && boost.starTime < endTime)) continue;
        if (boost.starTime >= boost.endTime) {
            platform::Log::Warning("离线增量收益结束时间不能小于开始时间");
            continue;
        }
        const BigInt overlap = BigInt(std::min<long long>(endTime, boost.endTime)) -
                               std::max<long long>(starTime, boost.starTime);
        extra += overlap * Speed * boost.multiple;
    }
    return base + extra / 10000;
}

}  // namespace numerge::util
