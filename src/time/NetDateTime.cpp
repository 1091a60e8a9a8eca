/*
 * Reads a web site's clock from the Date header of its answer to a HEAD request and shifts it to
 * UTC+8. GetBeijingTime builds the address, sends the request and hands the header to GMTStrParse,
 * which wraps a strict parser working at fixed positions. Failures show as values at or near the
 * minimum date-time, not as exceptions.
 */
#include "time/NetDateTime.h"

#include <array>
#include <stdexcept>

#include "time/HttpClient.h"

namespace numerge::time {

namespace {

constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Compares three characters, case included, and returns a zero-based index: "Thu" gives 4, "thu"
// gives -1.
int IndexOf(const auto& names, const std::string& text, size_t at) {
    for (size_t i = 0; i < names.size(); ++i)
        if (text.compare(at, 3, names[i]) == 0) return static_cast<int>(i);
    return -1;
}

// Returns -1 at the first non-digit, signs and blanks included. The caller must have checked the
// text's length.
int Digits(const std::string& text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool Parse(const std::string& s, DateTime& out) {
    // ddd, dd MMM yyyy HH:mm:ss GMT
    // 0123456789012345678901234567
    if (s.size() != 29) return false;
    if (s[3] != ',' || s[4] != ' ' || s[7] != ' ' || s[11] != ' ' || s[16] != ' ' || s[19] != ':' ||
        s[22] != ':' || s[25] != ' ' || s.compare(26, 3, "GMT") != 0) {
        return false;
    }
    const int weekday = IndexOf(kDays, s, 0);
    const int month = IndexOf(kMonths, s, 8);
    const int day = Digits(s, 5, 2), year = Digits(s, 12, 4);
    const int hour = Digits(s, 17, 2), minute = Digits(s, 20, 2), second = Digits(s, 23, 2);
    if (weekday < 0 || month < 0 || day < 0 || year < 0 || hour < 0 || minute < 0 || second < 0) return false;
    try {
        // kMonths counts from 0, MakeDateTime from 1. Reading the weekday back rejects "Fri, 01
        // Jan 1970 00:00:00 GMT": that day is a Thursday, 4 against 5.
        const DateTime t = MakeDateTime(year, month + 1, day, hour, minute, second);
        if (Fields(t).dayOfWeek != weekday) return false;
        out = t;
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

}  // namespace

bool NetDateTime::GMTStrParse(const std::string& gmtStr, DateTime& gmtTime) {
    if (Parse(gmtStr, gmtTime)) return true;
    gmtTime = MinDateTime();
    return false;
}

DateTime NetDateTime::GetBeijingTime() {
    try {
        const auto url = HttpClient::ServiceUrl("time.web_host", 0, "/");
        if (!url) return MinDateTime();
        const HttpResponse response = HttpClient::Send(HttpMethod::Head, *url);
        if (!response.received || response.status >= 400) return MinDateTime();
        DateTime gmt;
        GMTStrParse(response.Header("date").value_or(""), gmt);
        // GMTStrParse assigns gmt on failure too, so the shift of 28,800,000 ms has a defined
        // start.
        return AddMilliseconds(gmt, 8.0 * 3600000.0);
    } catch (const std::exception&) {
        return MinDateTime();
    }
}

}  // namespace numerge::time
