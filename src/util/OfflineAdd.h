#pragma once
// One time-limited income boost for the offline-income calculation.

namespace numerge::util {

struct OfflineAdd {
    int starTime = 0;  // same time unit as the offline period, e.g. seconds
    int endTime = 0;
    int multiple = 0;  // extra income in ten-thousandths: 10000 doubles the income during the boost
};

}  // namespace numerge::util
