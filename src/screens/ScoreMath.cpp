/*
 * Works out the screens' amounts in 64 bits before narrowing them to int, so neither the doubling
 * price nor a score addition wraps around.
 */
#include "screens/ScoreMath.h"

#include <climits>
#include <cstdint>

#include "util/BigNumExtension.h"

namespace numerge::screens {

int PriceForLevel(int level) {
    // Integer division gives three neighbouring levels one price: levels 3 to 5 cost 200, level 6
    // costs 400.
    int exponent = level / 3;
    if (exponent < 0) return 0;  // 2^e below 1 truncates to 0
    if (exponent >= 31) return INT_MAX;
    int64_t price = (int64_t{1} << exponent) * 100;
    return price > INT_MAX ? INT_MAX : static_cast<int>(price);
}

std::string AmountText(int value, size_t maxDigits) {
    std::string full = std::to_string(value);
    // The minus sign doesn't count as a digit, so -123456 still fits a limit of six.
    if (full.size() - (value < 0 ? 1 : 0) <= maxDigits) return full;
    if (util::BigNumExtension::deg() == 0)
        util::BigNumExtension::SetBigNumSymbol({{3, "K"}, {6, "M"}, {9, "B"}});
    return util::BigNumExtension::BigToString(util::BigInt(value) * 100);
}

int AddSaturated(int a, int b) {
    int64_t sum = int64_t{a} + int64_t{b};
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

}  // namespace numerge::screens
