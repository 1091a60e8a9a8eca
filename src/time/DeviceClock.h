#pragma once
// The device's wall clock in local time, as the time services read it. Tests put a virtual clock in
// its place so countdowns and day changes can be driven frame by frame.
#include <cstdint>
#include <ctime>
#include <functional>

#include "time/DateTime.h"

namespace numerge::time {

class DeviceClock {
public:
    using Source = std::function<DateTime()>;
    static DateTime Now();
    // Replaces the clock; an empty source restores the system clock. Undone by a process reset.
    static void Set(Source source);
    // The system clock in the device's time zone.
    static DateTime SystemNow();
    // The device's local time of a second since 1970, held in 64 bits whatever the width of the C
    // library's time_t (32 bits on the web). A second the library cannot take, past 2038, is looked
    // up a whole number of 28-year spans earlier (the calendar repeats weekday for weekday every 28
    // years from 1901 to 2099) and moved on by as many years. `widest` is the
    // largest second the library takes (tests give a narrow one).
    static DateTime LocalTime(int64_t unixSeconds, int64_t widest = kWidestTime);
    static constexpr int64_t kWidestTime =
        sizeof(std::time_t) >= 8 ? INT64_MAX / 2 : static_cast<int64_t>(INT32_MAX);
};

}  // namespace numerge::time
