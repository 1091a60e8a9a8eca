/*
 * Converts between date-times and offsets from TimeModule's default time, and builds duration,
 * date and notification texts. The int and int64 overloads differ in unit, seconds against
 * milliseconds, so the argument's type decides how a number is read. The text methods turn a
 * timestamp into a DateTime first and then format its calendar fields. Apart from the shared array
 * behind Result, nothing is kept between calls.
 */
#include "time/TimeHelper.h"

#include <chrono>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "time/DeviceClock.h"
#include "time/TimeModule.h"

namespace numerge::time {

namespace {

// Indexed directly by the dayOfWeek field, so Sunday has to stay at 0. The month table is indexed
// by month minus one.
constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// Decimal text left-padded with '0' to the width (a minus sign counts towards the width).
std::string Padded(int value, size_t width) {
    // Padded(7, 3) gives "007". Text already wider than the width is left whole, never cut.
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

struct ResultHolder {
    std::array<int, 4> values{};
    bool resetRegistered = false;
};

ResultHolder& ResultState() {
    static ResultHolder holder;
    // The flag is set before registering. The reset assigns a fresh holder, which zeroes the array
    // and clears the flag, so the next use registers again.
    if (!holder.resetRegistered) {
        holder.resetRegistered = true;
        platform::ProcessReset::Register([] { ResultState() = ResultHolder{}; });
    }
    return holder;
}

}  // namespace

DateTime TimeHelper::defaultTime() {
    return TimeModule::defaultTime();
}

int TimeHelper::ToTimestamp(DateTime time) {
    // Division truncates toward zero: 1999 ms gives 1 and -1500 ms gives -1. The range is checked
    // before narrowing.
    const int64_t secs = ToTimestampLong(time) / 1000;
    if (secs < INT32_MIN || secs > INT32_MAX)
        throw std::out_of_range("ToTimestamp: date-time beyond an int timestamp");
    return static_cast<int>(secs);
}

int64_t TimeHelper::ToTimestampLong(DateTime time) {
    return MillisecondsBetween(defaultTime(), time);
}

DateTime TimeHelper::ToDateTime(int timeStamp) {
    return defaultTime() + std::chrono::seconds{timeStamp};
}

DateTime TimeHelper::ToDateTime(int64_t timeStamp) {
    // A double represents whole milliseconds exactly up to 2^53, so larger timestamps may lose
    // their last digits here.
    return AddMilliseconds(defaultTime(), static_cast<double>(timeStamp));
}

std::string TimeHelper::ToDateTimeString(int timeStamp) {
    return LongDateText(ToDateTime(timeStamp));
}
std::string TimeHelper::ToDateTimeString(int64_t timeStamp) {
    return LongDateText(ToDateTime(timeStamp));
}
std::string TimeHelper::ToLongTimeString(int timeStamp) {
    return FullDateTimeText(ToDateTime(timeStamp));
}
std::string TimeHelper::ToLongTimeString(int64_t timeStamp) {
    return FullDateTimeText(ToDateTime(timeStamp));
}

std::string TimeHelper::ToHHMMSS(int sec) {
    // Hours are neither padded nor wrapped at a day: 3661 gives "1:01:01" and 90000 gives
    // "25:00:00".
    return std::to_string(sec / 3600) + ":" + Padded(sec % 3600 / 60, 2) + ":" + Padded(sec % 60, 2);
}

std::string TimeHelper::ToDDHHMMSS(int sec) {
    const int days = sec / 86400;
    const int hours = sec % 86400 / 3600;
    const int minutes = sec % 86400 % 3600 / 60;
    const int seconds = sec % 60;
    std::string parts[4];
    int count = 0;
    // The days part exists only from 86400 seconds up and pushes the others back by one place.
    if (sec >= 86400) parts[count++] = std::to_string(days) + "d";
    parts[count++] = Padded(hours, 2) + "h";
    parts[count++] = Padded(minutes, 2) + "m";
    parts[count++] = Padded(seconds, 2) + "s";
    // Just the three largest parts are shown: 90061 gives "1d01h01m" without its seconds, while
    // 3661 gives "01h01m01s".
    return parts[0] + parts[1] + parts[2];
}

std::array<int, 4>& TimeHelper::Result() {
    return ResultState().values;
}

std::array<int, 4>& TimeHelper::ToDDHHMMSSByArray(int sec) {
    // The next call overwrites these values, so a caller who needs them longer must copy the
    // array. 90061 fills it with 1, 1, 1, 1.
    auto& result = Result();
    result[0] = sec / 86400;
    result[1] = sec % 86400 / 3600;
    result[2] = sec % 86400 % 3600 / 60;
    result[3] = sec % 60;
    return result;
}

std::string TimeHelper::MSecondToString(int totalMs) {
    const int minutes = totalMs / 60000;
    const int seconds = totalMs % 60000 / 1000;
    const int ms = totalMs % 1000;
    // Below one minute the seconds stand unpadded without a minutes part: 5023 gives "5.023", and
    // 65023 gives "1:05.023".
    if (totalMs < 60000) return std::to_string(seconds) + "." + Padded(ms, 3);
    return std::to_string(minutes) + ":" + Padded(seconds, 2) + "." + Padded(ms, 3);
}

std::string TimeHelper::ToMMSS(std::span<const int> time) {
    if (time.empty()) return "";
    if (time.size() < 2) throw std::invalid_argument("ToMMSS needs minutes and seconds (two entries)");
    // Entries after the second are ignored.
    return Padded(time[0], 2) + ":" + Padded(time[1], 2);
}

std::string TimeHelper::ToSDKNotificationData(float AddDay, float AddHours, float AddMin, float AddSecond) {
    DateTime t = DeviceClock::Now();
    // Each offset adds to the result of the one before, and a negative one is skipped. Fractions
    // count: 1.5 days adds 129600000 ms.
    if (AddDay >= 0) t = AddMilliseconds(t, static_cast<double>(AddDay) * 86400000.0);
    if (AddHours >= 0) t = AddMilliseconds(t, static_cast<double>(AddHours) * 3600000.0);
    if (AddMin >= 0) t = AddMilliseconds(t, static_cast<double>(AddMin) * 60000.0);
    if (AddSecond >= 0) t = AddMilliseconds(t, static_cast<double>(AddSecond) * 1000.0);
    return ToSDKNotificationformat(t);
}

std::string TimeHelper::ToSDKNotificationFixedData(int Day, int Hours, int Min, int Second) {
    DateTime d = DeviceClock::Now();
    // Day moves the date relative to today, and a negative value keeps today. Hours, Min and
    // Second then replace the time of day rather than adding to it.
    if (Day >= 0) d = AddMilliseconds(d, static_cast<double>(Day) * 86400000.0);
    const auto f = Fields(d);
    return ToSDKNotificationformat(MakeDateTime(f.year, f.month, f.day, Hours, Min, Second));
}

std::string TimeHelper::ToSDKNotificationformat(DateTime date) {
    const auto f = Fields(date);
    // Seconds are dropped, not rounded, so 08:30:59 reads "08:30".
    return Padded(f.year, 4) + "-" + Padded(f.month, 2) + "-" + Padded(f.day, 2) + " " + Padded(f.hour, 2) +
           ":" + Padded(f.minute, 2);
}

std::string TimeHelper::LongDateText(DateTime t) {
    const auto f = Fields(t);
    return std::string(kDayNames[f.dayOfWeek]) + ", " + kMonthNames[f.month - 1] + " " +
           std::to_string(f.day) + ", " + Padded(f.year, 4);
}

std::string TimeHelper::FullDateTimeText(DateTime t) {
    const auto f = Fields(t);
    // Hours 0 and 12 both show as 12, and 13 shows as 1; the AM or PM suffix tells them apart.
    const int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    return LongDateText(t) + " " + std::to_string(hour12) + ":" + Padded(f.minute, 2) + ":" +
           Padded(f.second, 2) + (f.hour < 12 ? " AM" : " PM");
}

}  // namespace numerge::time
