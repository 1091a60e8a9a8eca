#include "time/DeviceClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace numerge::time {
namespace {

namespace chr = std::chrono;

int64_t UnixSeconds(int y, unsigned m, unsigned d, int h) {
    const chr::sys_days day{chr::year{y} / chr::month{m} / chr::day{d}};
    return chr::duration_cast<chr::seconds>(day.time_since_epoch()).count() + h * 3600;
}

DateTime Local(int y, unsigned m, unsigned d, int h) {
    return DateTime{chr::local_days{chr::year{y} / chr::month{m} / chr::day{d}}} + chr::hours{h};
}

// The device's zone for the length of a test.
class DeviceClockTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    void Zone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    bool m_had = std::getenv("TZ") != nullptr;
    std::string m_old = m_had ? std::getenv("TZ") : "";
};

TEST_F(DeviceClockTest, SecondsPastAThirtyTwoBitClockKeepTheirLocalTime) {
    Zone("CET-1CEST,M3.5.0,M10.5.0/3");     // one hour east, two in summer
    constexpr int64_t kNarrow = INT32_MAX;  // a C library with 32-bit time, as on the web
    struct Case {
        int64_t utc;
        DateTime local;
    };
    const Case cases[] = {
        {UnixSeconds(2027, 1, 3, 12), Local(2027, 1, 3, 13)},
        {UnixSeconds(2038, 1, 19, 3), Local(2038, 1, 19, 4)},    // the last hour a 32-bit clock has
        {UnixSeconds(2038, 1, 19, 4), Local(2038, 1, 19, 5)},    // past it
        {UnixSeconds(2040, 7, 1, 12), Local(2040, 7, 1, 14)},    // summer time
        {UnixSeconds(2041, 12, 31, 23), Local(2042, 1, 1, 0)},   // the new year of the zone
        {UnixSeconds(2096, 2, 29, 22), Local(2096, 2, 29, 23)},  // a leap day far out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc);
        EXPECT_EQ(DeviceClock::LocalTime(c.utc, kNarrow), c.local);
        EXPECT_EQ(DeviceClock::LocalTime(c.utc), c.local);  // this library's own width
    }
}

}  // namespace
}  // namespace numerge::time
