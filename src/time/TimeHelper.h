#pragma once
// Conversions between date-times and integer timestamps, and short duration texts. Timestamps count
// seconds (int) or milliseconds (int64) from the timer service's reference date 1970-01-01 08:00:00,
// with no time-zone conversion: on a device set to UTC+8 they equal Unix time.
// Date texts use a fixed en-US style ("Thursday, January 1, 1970" and
// "Thursday, January 1, 1970 8:00:10 AM") so they read the same on every device.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "time/DateTime.h"

namespace numerge::time {

class TimeHelper {
public:
    static DateTime defaultTime();

    // Throw std::out_of_range when the result does not fit (an int timestamp covers 1901..2038).
    static int ToTimestamp(DateTime time);
    static int64_t ToTimestampLong(DateTime time);
    static DateTime ToDateTime(int timeStamp);      // seconds
    static DateTime ToDateTime(int64_t timeStamp);  // milliseconds
    static std::string ToDateTimeString(int timeStamp);
    static std::string ToDateTimeString(int64_t timeStamp);
    static std::string ToLongTimeString(int timeStamp);
    static std::string ToLongTimeString(int64_t timeStamp);

    static std::string ToHHMMSS(int sec);
    static std::string ToDDHHMMSS(int sec);
    // Days, hours, minutes, seconds written into the one shared Result array, which is returned.
    static std::array<int, 4>& ToDDHHMMSSByArray(int sec);
    static std::array<int, 4>& Result();
    static std::string MSecondToString(int totalMs);
    // "" for no entries; needs at least two entries otherwise (std::invalid_argument).
    static std::string ToMMSS(std::span<const int> time);

    static std::string ToSDKNotificationData(float AddDay, float AddHours, float AddMin, float AddSecond);
    static std::string ToSDKNotificationFixedData(int Day, int Hours, int Min, int Second);
    static std::string ToSDKNotificationformat(DateTime date);

    // The fixed en-US texts: long date ("dddd, MMMM d, yyyy") and full date and time ("F").
    static std::string LongDateText(DateTime t);
    static std::string FullDateTimeText(DateTime t);
};

}  // namespace numerge::time
