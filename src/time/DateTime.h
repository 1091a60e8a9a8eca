#pragma once
// Wall-clock date-times of the time services: millisecond precision, no time zone attached (a value
// means what a clock on the wall would show). Range 0001-01-01 .. 9999-12-31 like the date-times the
// server and the web sites hand out.
#include <chrono>
#include <cstdint>

namespace numerge::time {

using DateTime = std::chrono::local_time<std::chrono::milliseconds>;

struct DateTimeFields {
    int year = 1;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 1;  // 0 = Sunday
    int dayOfYear = 1;  // 1..366
};

// Throws std::invalid_argument for a date or time of day that does not exist or lies out of range.
DateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0);
DateTimeFields Fields(DateTime t);

// The first and last representable date-times (0001-01-01 00:00:00.000, 9999-12-31 23:59:59.999).
DateTime MinDateTime();
DateTime MaxDateTime();
bool InRange(DateTime t);

// t plus a (possibly fractional, possibly negative) number of milliseconds, rounded to the nearest
// millisecond. Throws std::out_of_range when the result leaves the representable range.
DateTime AddMilliseconds(DateTime t, double ms);

// Milliseconds from a to b (b - a).
int64_t MillisecondsBetween(DateTime a, DateTime b);

}  // namespace numerge::time
