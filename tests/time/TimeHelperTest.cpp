/*
 * Pins TimeHelper's conversions between durations, timestamps, dates and text to exact expected
 * values. The notification texts count from the current time, so the fixture installs a device
 * clock that reads one fixed moment, while the other tests pass their input in directly. For
 * timestamps the integer width picks the unit: the int overloads take seconds, the int64_t
 * overloads milliseconds.
 */
#include "time/TimeHelper.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/engine/Engine.h"
#include "time/DeviceClock.h"

namespace numerge::time {
namespace {

class TimeHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ProcessReset::RunAll();
        DeviceClock::Set([this] { return wall; });
    }
    // The clock installed in SetUp holds a pointer to this fixture, so the state is reset before
    // the fixture goes.
    void TearDown() override { platform::ProcessReset::RunAll(); }

    DateTime wall = MakeDateTime(2024, 2, 28, 22, 15, 40);
};

TEST_F(TimeHelperTest, DurationTexts) {
    struct Case {
        const char* what;
        std::string (*format)(int);
        int value;
        const char* text;
    };
    // 3725 is 1 h, 2 min and 5 s. ToHHMMSS lets the hours run past 24, while ToDDHHMMSS drops the
    // seconds once there is a whole day: 86399 still ends in 59s, 86400 reads 1d00h00m.
    const Case cases[] = {
        {"ToHHMMSS", &TimeHelper::ToHHMMSS, 3725, "1:02:05"},
        {"ToHHMMSS", &TimeHelper::ToHHMMSS, 90000, "25:00:00"},
        {"ToHHMMSS", &TimeHelper::ToHHMMSS, 59, "0:00:59"},
        {"ToDDHHMMSS", &TimeHelper::ToDDHHMMSS, 3725, "01h02m05s"},
        {"ToDDHHMMSS", &TimeHelper::ToDDHHMMSS, 86400, "1d00h00m"},
        {"ToDDHHMMSS", &TimeHelper::ToDDHHMMSS, 86399, "23h59m59s"},
        {"ToDDHHMMSS", &TimeHelper::ToDDHHMMSS, 12 * 86400 + 3 * 3600 + 4 * 60 + 5, "12d03h04m"},
        {"MSecondToString", &TimeHelper::MSecondToString, 5042, "5.042"},
        {"MSecondToString", &TimeHelper::MSecondToString, 65042, "1:05.042"},
        {"MSecondToString", &TimeHelper::MSecondToString, 60000, "1:00.000"},
        {"MSecondToString", &TimeHelper::MSecondToString, 59999, "59.999"},
        {"MSecondToString", &TimeHelper::MSecondToString, 7, "0.007"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.format(c.value), c.text) << c.what << "(" << c.value << ")";
}

TEST_F(TimeHelperTest, MinutesSecondsFromAnArray) {
    EXPECT_EQ(TimeHelper::ToMMSS(std::vector<int>{3, 7}), "03:07");
    // Just the first two elements are used. An empty array gives an empty text, but a single
    // element throws.
    EXPECT_EQ(TimeHelper::ToMMSS(std::vector<int>{12, 45, 99}), "12:45");
    EXPECT_EQ(TimeHelper::ToMMSS({}), "");
    EXPECT_THROW(TimeHelper::ToMMSS(std::vector<int>{3}), std::invalid_argument);
}

// 90061 is 86400 + 3600 + 60 + 1. Both calls return a reference to the same array, so `first`
// reads 3725's parts after the second call; a caller that needs to keep a result has to copy it.
TEST_F(TimeHelperTest, ByArrayFillsAndReturnsTheOneSharedResult) {
    auto& first = TimeHelper::ToDDHHMMSSByArray(90061);
    EXPECT_EQ(first, (std::array<int, 4>{1, 1, 1, 1}));
    auto& second = TimeHelper::ToDDHHMMSSByArray(3725);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(&second, &TimeHelper::Result());
    EXPECT_EQ(first, (std::array<int, 4>{0, 1, 2, 5}));
}

TEST_F(TimeHelperTest, TimestampsCountFromTheReferenceWithoutZones) {
    const DateTime tenSeconds = MakeDateTime(1970, 1, 1, 8, 0, 10);
    EXPECT_EQ(TimeHelper::defaultTime(), MakeDateTime(1970, 1, 1, 8, 0, 0));
    EXPECT_EQ(TimeHelper::ToTimestamp(tenSeconds), 10);
    EXPECT_EQ(TimeHelper::ToDateTime(10), tenSeconds);
    EXPECT_EQ(TimeHelper::ToTimestampLong(tenSeconds), 10000);
    EXPECT_EQ(TimeHelper::ToDateTime(int64_t{10500}), tenSeconds + std::chrono::milliseconds(500));
    // Truncated toward zero on both sides of the reference.
    EXPECT_EQ(TimeHelper::ToTimestamp(tenSeconds + std::chrono::milliseconds(999)), 10);
    // Half a second before the reference is -0.5 s, which truncates to 0 where flooring would give
    // -1.
    EXPECT_EQ(TimeHelper::ToTimestamp(MakeDateTime(1970, 1, 1, 7, 59, 59, 500)), 0);
    // A device at UTC+8: 2024-03-05 12:00 local is Unix time 1709611200.
    EXPECT_EQ(TimeHelper::ToTimestamp(MakeDateTime(2024, 3, 5, 12, 0, 0)), 1709611200);
    // Beyond what an int timestamp holds, and off the calendar.
    EXPECT_THROW(TimeHelper::ToTimestamp(MakeDateTime(2040, 1, 1)), std::out_of_range);
    EXPECT_THROW(TimeHelper::ToDateTime(int64_t{400000000000000}), std::out_of_range);
}

TEST_F(TimeHelperTest, DateTextsInTheFixedEnglishStyle) {
    EXPECT_EQ(TimeHelper::ToDateTimeString(10), "Thursday, January 1, 1970");
    EXPECT_EQ(TimeHelper::ToLongTimeString(10), "Thursday, January 1, 1970 8:00:10 AM");
    // An int64_t counts milliseconds, so this is noon plus 1 h and 5 s.
    EXPECT_EQ(TimeHelper::ToLongTimeString(int64_t{1709611200000} + 3600000 + 5000),
              "Tuesday, March 5, 2024 1:00:05 PM");
    EXPECT_EQ(TimeHelper::ToDateTimeString(int64_t{1709611200000}), "Tuesday, March 5, 2024");
    // The reference is 8:00, so 16 hours later is midnight of the next day, written as 12 AM.
    EXPECT_EQ(TimeHelper::ToLongTimeString(16 * 3600), "Friday, January 2, 1970 12:00:00 AM");
}

TEST_F(TimeHelperTest, NotificationTexts) {
    // Now is 2024-02-28 22:15:40 (a leap year).
    struct Case {
        float day, hours, min, sec;
        const char* text;
    };
    // The offsets add up and the seconds of the sum are cut: half a day and 30 min after 22:15:40
    // is 10:45:40, shown as 10:45, while 20 s more reaches 22:16:00. Two days on is March 1
    // because February has 29 days here.
    const Case offsets[] = {
        {-1, 2, -1, -1, "2024-02-29 00:15"},  // negative offsets are skipped
        {1, -1, -1, -1, "2024-02-29 22:15"},  {2, 0, 0, 0, "2024-03-01 22:15"},
        {0.5f, 0, 30, 0, "2024-02-29 10:45"}, {-1, -1, -1, 20, "2024-02-28 22:16"},
    };
    for (const auto& c : offsets) {
        EXPECT_EQ(TimeHelper::ToSDKNotificationData(c.day, c.hours, c.min, c.sec), c.text)
            << c.day << " " << c.hours << " " << c.min << " " << c.sec;
    }
    // Here the day is still an offset from today, with a negative one meaning today, but hour and
    // minute are a time of day. That is why hour 25 throws.
    EXPECT_EQ(TimeHelper::ToSDKNotificationFixedData(1, 9, 30, 0), "2024-02-29 09:30");
    EXPECT_EQ(TimeHelper::ToSDKNotificationFixedData(-1, 23, 5, 59), "2024-02-28 23:05");
    EXPECT_EQ(TimeHelper::ToSDKNotificationFixedData(2, 0, 0, 0), "2024-03-01 00:00");
    EXPECT_THROW(TimeHelper::ToSDKNotificationFixedData(1, 25, 0, 0), std::invalid_argument);
    EXPECT_THROW(TimeHelper::ToSDKNotificationData(1e9f, -1, -1, -1), std::out_of_range);
    EXPECT_EQ(TimeHelper::ToSDKNotificationformat(MakeDateTime(7, 5, 3, 4, 9, 59)), "0007-05-03 04:09");
}

}  // namespace
}  // namespace numerge::time
