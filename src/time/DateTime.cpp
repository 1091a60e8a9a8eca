/*
 * Converts between calendar fields and a millisecond count since 1970-01-01 in local time, and
 * keeps date arithmetic within years 1 to 9999. MakeDateTime validates and builds, Fields takes a
 * value apart again, and AddMilliseconds checks its result against the limits that MakeDateTime
 * also produces.
 */
#include "time/DateTime.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace numerge::time {

namespace chr = std::chrono;

DateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    // Ranges are tested before the casts below, since chrono's month and day hold only small
    // numbers and might turn an oversized one into a valid one.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
        throw std::invalid_argument("date-time out of range: " + std::to_string(year) + "-" +
                                    std::to_string(month) + "-" + std::to_string(day));
    }
    chr::year_month_day ymd{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                            chr::day{static_cast<unsigned>(day)}};
    // Catches days the range test lets through, such as 30 February, or 29 February outside a leap
    // year.
    if (!ymd.ok()) {
        throw std::invalid_argument("no such date: " + std::to_string(year) + "-" + std::to_string(month) +
                                    "-" + std::to_string(day));
    }
    return DateTime{chr::local_days{ymd}} + chr::hours{hour} + chr::minutes{minute} + chr::seconds{second} +
           chr::milliseconds{millisecond};
}

DateTimeFields Fields(DateTime t) {
    // floor rounds towards the past, so times before 1970 keep a time of day that isn't negative:
    // one millisecond before 1970 is 23:59:59.999 on 31 December 1969.
    const auto days = chr::floor<chr::days>(t);
    const chr::year_month_day ymd{days};
    const chr::hh_mm_ss<chr::milliseconds> tod{t - days};
    const auto jan1 = chr::local_days{ymd.year() / chr::January / 1};
    DateTimeFields f;
    f.year = static_cast<int>(ymd.year());
    f.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    f.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    f.hour = static_cast<int>(tod.hours().count());
    f.minute = static_cast<int>(tod.minutes().count());
    f.second = static_cast<int>(tod.seconds().count());
    f.millisecond = static_cast<int>(tod.subseconds().count());
    f.dayOfWeek = static_cast<int>(chr::weekday{days}.c_encoding());
    // 1 March of a common year lies 59 days after 1 January and is therefore day 60.
    f.dayOfYear = static_cast<int>((days - jan1).count()) + 1;
    return f;
}

DateTime MinDateTime() {
    return MakeDateTime(1, 1, 1);
}
DateTime MaxDateTime() {
    return MakeDateTime(9999, 12, 31, 23, 59, 59, 999);
}

bool InRange(DateTime t) {
    return t >= MinDateTime() && t <= MaxDateTime();
}

DateTime AddMilliseconds(DateTime t, double ms) {
    // Halves round away from zero: 2.5 adds 3 and -2.5 subtracts 3. Counts within the calendar
    // stay far below 2^53, so a double holds them exactly.
    const double target = static_cast<double>(t.time_since_epoch().count()) + std::round(ms);
    const double lo = static_cast<double>(MinDateTime().time_since_epoch().count());
    const double hi = static_cast<double>(MaxDateTime().time_since_epoch().count());
    // Written as a negation so that NaN, which fails both comparisons, throws too. It must come
    // before the cast, which is undefined for values an int64_t can't hold.
    if (!(target >= lo && target <= hi)) throw std::out_of_range("date-time arithmetic leaves the calendar");
    return DateTime{chr::milliseconds{static_cast<int64_t>(target)}};
}

int64_t MillisecondsBetween(DateTime a, DateTime b) {
    // A difference of wall-clock readings: 01:30 to 03:30 is two hours even on a night when the
    // clocks change in between.
    return (b - a).count();
}

}  // namespace numerge::time
