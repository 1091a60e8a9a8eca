// The big-number toolkit on amounts of growing size: parsing, display, scaling, ratios, powers,
// offline income with many boosts, and the decimal helpers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/services/Log.h"
#include "util/BigNumExtension.h"
#include "util/OfflineAdd.h"

namespace {

using numerge::util::BigInt;
using numerge::util::BigNumExtension;
using numerge::util::OfflineAdd;

// An amount with `digits` decimal digits: 123456789123…
BigInt AmountOfDigits(int digits) {
    // Digits cycle from 1 to 9 and never include 0, so the first one is nonzero and the parsed
    // number really has `digits` digits.
    std::string text;
    for (int i = 0; i < digits; ++i) text += static_cast<char>('1' + i % 9);
    return BigInt(text);
}

// The symbol table is static state of BigNumExtension, shared by the whole process, so a benchmark
// whose result depends on it sets it itself rather than counting on an earlier one having run.
void UseKMB() {
    BigNumExtension::SetBigNumSymbol({{3, "K"}, {6, "M"}, {9, "B"}, {12, "T"}});
}

// The text is built before the loop, so only the parsing is timed. Arg 10 parses "1234567891.75";
// the fraction keeps the input from being a plain integer.
void BM_GetPowByString(benchmark::State& state) {
    const std::string text = AmountOfDigits(static_cast<int>(state.range(0))).str() + ".75";
    for (auto _ : state) benchmark::DoNotOptimize(BigNumExtension::GetPowByString(text, true, true));
}
BENCHMARK(BM_GetPowByString)->Arg(10)->Arg(100)->Arg(1000);

void BM_BigToString(benchmark::State& state) {
    UseKMB();
    const BigInt amount = AmountOfDigits(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(BigNumExtension::BigToString(amount));
}
BENCHMARK(BM_BigToString)->Arg(4)->Arg(12)->Arg(100)->Arg(1000);

void BM_MulityWithFloat(benchmark::State& state) {
    const BigInt amount = AmountOfDigits(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(BigNumExtension::MulityWithFloat(amount, 1.15f));
}
BENCHMARK(BM_MulityWithFloat)->Arg(12)->Arg(100)->Arg(1000);

void BM_MulityWithTest(benchmark::State& state) {
    const BigInt amount = AmountOfDigits(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(BigNumExtension::MulityWithTest(amount, 1.15f));
}
BENCHMARK(BM_MulityWithTest)->Arg(12)->Arg(100)->Arg(1000);

void BM_DivisionOfAmounts(benchmark::State& state) {
    const BigInt first = AmountOfDigits(static_cast<int>(state.range(0)));
    // Two digits fewer means the divisor is the dividend without its last two digits, so the
    // quotient stays just above 100 at every size: 123456789123 / 1234567891 is 100 with 23 left
    // over. Sizes must stay above 2, or the divisor's text would be empty.
    const BigInt second = AmountOfDigits(static_cast<int>(state.range(0)) - 2);
    for (auto _ : state) benchmark::DoNotOptimize(BigNumExtension::Division(first, second));
}
BENCHMARK(BM_DivisionOfAmounts)->Arg(12)->Arg(100)->Arg(1000);

void BM_Pow(benchmark::State& state) {
    const BigInt amount = AmountOfDigits(12);
    // Here the exponent grows and the base stays at 12 digits; the exact 100th power would have
    // 1110 digits.
    const float power = static_cast<float>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(BigNumExtension::Pow(amount, power));
}
BENCHMARK(BM_Pow)->Arg(2)->Arg(10)->Arg(100);

void BM_OfflineGain(benchmark::State& state) {
    numerge::platform::Log::SetConsoleEnabled(false);
    std::vector<OfflineAdd> boosts;
    // Each boost starts 60 after the one before and spans 3600, so neighbours overlap: 0 to 3600,
    // 60 to 3660, and so on. Even the last of 1000, 59940 to 63540, lies within the 0 to 86400
    // passed below.
    for (int i = 0; i < state.range(0); ++i) boosts.push_back({i * 60, i * 60 + 3600, 5000});
    const BigInt speed = AmountOfDigits(20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BigNumExtension::OfflineGain(0, 86400, speed, boosts));
    }
    // Counting boosts as items gives a rate per boost, which can be compared between the three
    // sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OfflineGain)->Arg(1)->Arg(100)->Arg(1000);

void BM_MultiplyFloat(benchmark::State& state) {
    double value = 0.1;
    for (auto _ : state) benchmark::DoNotOptimize(BigNumExtension::MultiplyFloat(value, 3.0));
}
BENCHMARK(BM_MultiplyFloat);

void BM_ReductDouble(benchmark::State& state) {
    double value = 0.3;
    for (auto _ : state) benchmark::DoNotOptimize(BigNumExtension::ReductDouble(value, 0.1));
}
BENCHMARK(BM_ReductDouble);

}  // namespace
