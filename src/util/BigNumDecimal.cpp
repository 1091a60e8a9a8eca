// The double operations that go through 50-digit decimals. They live apart from the rest of the big
// numbers because the decimal type fills its tables of constants when the program starts, in every
// program that contains it: a program that never calls these does not pay for that.
#include <boost/multiprecision/cpp_dec_float.hpp>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/services/NumberText.h"
#include "util/BigNumExtension.h"

namespace numerge::util {

namespace {

using Decimal = boost::multiprecision::cpp_dec_float_50;

Decimal ToDecimal(double v) {
    if (!std::isfinite(v)) throw std::invalid_argument("decimal arithmetic on a non-finite value");
    // At most 15 significant digits, as the decimal type takes a double.
    return Decimal(platform::ScientificText(v, 14));
}

double ToDouble(const Decimal& d, const char* operation) {
    if (d == 0) return 0.0;
    if (boost::multiprecision::abs(d) > Decimal(std::numeric_limits<double>::max())) {
        throw std::overflow_error(std::string(operation) + ": the result is beyond the range of a double");
    }
    const std::string text = d.str(0, std::ios_base::scientific);
    double value = 0.0;
    const platform::NumberRead read = platform::ReadFloating(text, value);
    if (read == platform::NumberRead::OutOfRange) return d > 0 ? 0.0 : -0.0;  // below the smallest double
    if (read != platform::NumberRead::Ok) throw std::logic_error("decimal result unreadable: " + text);
    return value;
}

}  // namespace

double BigNumExtension::MultiplyFloat(double value, double LessValue) {
    return ToDouble(Decimal(ToDecimal(value) * ToDecimal(LessValue)), "MultiplyFloat");
}

double BigNumExtension::ReductDouble(double value, double LessValue) {
    return ToDouble(Decimal(ToDecimal(value) - ToDecimal(LessValue)), "ReductDouble");
}

}  // namespace numerge::util
