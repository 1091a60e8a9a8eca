#pragma once
// The device's wall clock in local time, as the time services read it. Tests put a virtual clock in
// its place so countdowns and day changes can be driven frame by frame.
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
};

}  // namespace numerge::time
