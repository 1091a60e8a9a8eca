#pragma once
// The puzzle of the day: one level from the same start for everyone on a date. Its start is the
// date's alone — the random source is seeded from the date's text, the record is new, the guide is
// skipped, there are no props and no ads — so any language, machine or build deals the same board
// and queue. While it is played the configuration value "daily" holds its date.
#include <cstdint>
#include <optional>
#include <string>

#include "core/GlobalData.h"

namespace numerge::core {

constexpr const char* kDailyConfig = "daily";
// The file that keeps the best score of each day (set by the program that starts the puzzle).
constexpr const char* kDailyResultsConfig = "daily.results";

// A date written YYYY-MM-DD that is a day of the calendar (years 2000 to 9999); otherwise false
// with the reason.
bool IsDailyDate(const std::string& date, std::string& why);
// The seed of a date's puzzle: 32-bit FNV-1a of "numerge daily " and the date.
uint32_t DailySeed(const std::string& date);
// The date of the puzzle being played; nothing in an ordinary game.
std::optional<std::string> DailyDate();

// The start screen's button asks for the day's puzzle: the game closes, and the program that runs
// it starts the puzzle in its place.
void RequestDaily();
bool DailyRequested();

// The text a player shares: the date, the score against the goal and the final board as a grid of
// coloured squares (one colour per band of the level's numbers), lines ended by "\n".
std::string DailySummary(const std::string& date, int score, int goal, const Board& board);

}  // namespace numerge::core
