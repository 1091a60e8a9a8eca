// Amount texts and coefficients decoded from bytes, through parsing, display, scaling, ratios and
// powers. The toolkit may refuse with its documented standard exceptions; anything else, a crash or
// a parsed amount that does not read back as itself, is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "util/BigNumExtension.h"

namespace {

using numerge::util::BigInt;
using numerge::util::BigNumExtension;

float FloatOf(numerge::fuzz::Bytes& in) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = (bits << 8) | in.Next();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    numerge::fuzz::QuietOnce();
    static bool symbols = [] {
        BigNumExtension::SetBigNumSymbol({{3, "K"}, {6, "M"}, {9, "B"}});
        return true;
    }();
    (void)symbols;
    numerge::fuzz::Bytes in(data, size);
    const bool split = in.Pick(2) == 1;
    const float coe = FloatOf(in);
    const std::string text = in.Rest();

    const BigInt amount = BigNumExtension::GetPowByString(text, split, false);
    if (BigNumExtension::GetPowByString(amount.str(), false) != amount) __builtin_trap();
    const std::string shown = BigNumExtension::BigToString(amount);
    if (shown.empty()) __builtin_trap();

    try {
        (void)BigNumExtension::MulityWithFloat(amount, coe);
        if (std::isnan(coe)) __builtin_trap();
    } catch (const std::invalid_argument&) {
        if (!std::isnan(coe)) __builtin_trap();
    }
    try {
        (void)BigNumExtension::MulityWithTest(amount, coe);
    } catch (const std::overflow_error&) {
    }
    (void)BigNumExtension::Division(amount, BigInt(text.size() + 1));
    try {
        (void)BigNumExtension::Division(amount, coe);
    } catch (const std::domain_error&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::overflow_error&) {
    }
    try {
        // Small powers only: large ones are refused as too many digits, which is slow to reach.
        (void)BigNumExtension::Pow(amount, std::fmod(coe, 64.0f));
    } catch (const std::invalid_argument&) {
    } catch (const std::domain_error&) {
    } catch (const std::overflow_error&) {
    }
    return 0;
}
