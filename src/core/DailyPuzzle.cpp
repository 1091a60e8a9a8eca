/*
 * Checks a puzzle's date, hashes its text into a seed and builds the text a player shares. Seed
 * and date check are independent: DailySeed hashes whatever text it gets, so validity is for
 * IsDailyDate to settle first. DailyDate asks the configuration anew at each call, while
 * RequestDaily only raises a flag in memory that nothing here lowers.
 */
#include "core/DailyPuzzle.h"

#include <charconv>

#include "platform/services/Config.h"

namespace numerge::core {

namespace {

// from_chars stops at the first non-digit, so the end pointer must reach the full count: "1x"
// fails. A leading minus does parse, and the range check in IsDailyDate turns the negative number
// away.
bool Digits(const std::string& s, size_t from, size_t count, int& value) {
    const char* begin = s.data() + from;
    auto [ptr, ec] = std::from_chars(begin, begin + count, value);
    return ec == std::errc() && ptr == begin + count;
}

}  // namespace

bool IsDailyDate(const std::string& date, std::string& why) {
    int y = 0, m = 0, d = 0;
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !Digits(date, 0, 4, y) ||
        !Digits(date, 5, 2, m) || !Digits(date, 8, 2, d)) {
        why = "'" + date + "' is not a date written YYYY-MM-DD";
        return false;
    }
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 2000 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) {
        why = "'" + date + "' is not a day of the calendar from 2000 to 9999";
        return false;
    }
    return true;
}

uint32_t DailySeed(const std::string& date) {
    uint32_t h = 2166136261u;
    for (char c : "numerge daily " + date) {
        // The cast keeps the seed equal on platforms where char is signed; the multiplication
        // wraps modulo 2^32.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

std::optional<std::string> DailyDate() {
    if (!platform::Config::Has(kDailyConfig)) return std::nullopt;
    return platform::Config::GetString(kDailyConfig, "");
}

namespace {
bool g_dailyRequested = false;  // kept to the end of the process, which it is about
}  // namespace

void RequestDaily() {
    g_dailyRequested = true;
}

bool DailyRequested() {
    return g_dailyRequested;
}

std::string DailySummary(const std::string& date, int score, int goal, const Board& board) {
    // Low numbers cool, high ones warm: seven bands over the board's own range.
    static const char* const kSquares[7] = {"🟦", "🟩", "🟨", "🟧", "🟥", "🟪", "🟫"};
    int lo = board[0][0], hi = board[0][0];
    for (const auto& row : board)
        for (int v : row) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    std::string text = "Numerge daily " + date + "\n" + std::to_string(score) + " / " + std::to_string(goal) +
                       (score >= goal ? " ✅" : " ❌") + "\n";
    for (const auto& row : board) {
        for (int v : row) {
            // The + 1 keeps the top value inside the seven squares: with lo 1 and hi 10, 10 gives
            // 9 * 7 / 10 = 6.
            const int band = hi > lo ? (v - lo) * 7 / (hi - lo + 1) : 0;
            text += kSquares[band];
        }
        text += "\n";
    }
    return text;
}

}  // namespace numerge::core
