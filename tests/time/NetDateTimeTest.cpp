/*
 * Checks reading the time from a web site's Date header, and the parser for such header texts.
 * Local HTTPS servers play the site, and the client finds them through the "time.web_host"
 * setting. Two fallback values are kept apart: a site that answers without a usable date gives the
 * minimum plus eight hours, while an error status or no answer gives the bare minimum.
 */
#include "time/NetDateTime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ServerTimeTestFixture.h"

namespace numerge::time {
namespace {

using testing::LoopbackServer;
using testing::RefusingPort;
using testing::TestAuthority;

class NetDateTimeTest : public testing::ServerTimeFixture {
protected:
    // The shift to UTC+8 is applied even when no date could be read, so the minimum comes out
    // eight hours later.
    static DateTime MinPlus8h() { return MinDateTime() + std::chrono::hours(8); }

    // A web site answering with that status and, when given, that Date header.
    static std::unique_ptr<LoopbackServer> Site(int status, std::optional<std::string> date,
                                                X509* cert = TestAuthority::Get().LoopbackCert()) {
        // The server lives on the heap, so the raw pointer held by the handler stays valid when
        // ownership passes to the caller.
        auto server = std::make_unique<LoopbackServer>(cert);
        LoopbackServer* s = server.get();
        // httplib also routes HEAD requests to Get handlers, which is how the client's HEAD
        // arrives here. The status and date are captured by value because the handler outlives
        // this call.
        s->Http().Get("/", [s, status, date](const httplib::Request& req, httplib::Response& res) {
            s->Record(req);
            res.status = status;
            if (date) res.set_header("Date", *date);
            res.set_content("<html>front page</html>", "text/html");
        });
        // The port is known only after Start, so the host setting is read afterwards.
        s->Start();
        platform::Config::Set("time.web_host", s->HostSetting());
        return server;
    }
};

TEST_F(NetDateTimeTest, DateHeaderOfTheSiteShiftedToUtcPlus8) {
    struct Case {
        const char* what;
        int status;
        std::optional<std::string> date;
        DateTime expected;
    };
    // Eight hours are added: 20:30:15 becomes 04:30:15 on the next day, and 29 Feb 2020 23:59:59
    // becomes 1 March 07:59:59. The 503 row carries a good date, so its minimum comes from the
    // status alone.
    const Case cases[] = {
        {"date header", 200, "Tue, 05 Mar 2024 04:00:00 GMT", MakeDateTime(2024, 3, 5, 12, 0, 0)},
        {"into the next day", 200, "Tue, 05 Mar 2024 20:30:15 GMT", MakeDateTime(2024, 3, 6, 4, 30, 15)},
        {"a redirect still carries the date", 301, "Sat, 29 Feb 2020 23:59:59 GMT",
         MakeDateTime(2020, 3, 1, 7, 59, 59)},
        {"no date header", 200, std::nullopt, MinPlus8h()},
        {"unparsable date", 200, "yesterday", MinPlus8h()},
        {"date in another pattern", 200, "2024-03-05T04:00:00Z", MinPlus8h()},
        {"HTTP error", 503, "Tue, 05 Mar 2024 04:00:00 GMT", MinDateTime()},
    };
    for (const auto& c : cases) {
        Restart();
        const auto site = Site(c.status, c.date);
        EXPECT_EQ(NetDateTime::GetBeijingTime(), c.expected) << c.what;
        const auto seen = site->Seen();
        // Exactly one request: an error status or a missing date brings no retry. It must hold
        // before seen[0] is read.
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(seen[0].method, "HEAD") << c.what;
        EXPECT_EQ(seen[0].path, "/") << c.what;
    }
}

TEST_F(NetDateTimeTest, WithoutAnAnswerTheMinimumDateTime) {
    const std::string date = "Tue, 05 Mar 2024 04:00:00 GMT";
    // Lives through the whole loop, so the port stays bound and no other program can start
    // listening on it.
    RefusingPort refusing;
    struct Case {
        const char* what;
        std::function<std::unique_ptr<LoopbackServer>()> serve;
    };
    // Each entry sets up its own failure and returns the server to keep alive, or null where none
    // is needed.
    const Case cases[] = {
        {"no site configured", [] { return nullptr; }},
        {"connection refused",
         [&] {
             platform::Config::Set("time.web_host", refusing.HostSetting());
             return nullptr;
         }},
        {"self-signed certificate", [&] { return Site(200, date, TestAuthority::Get().SelfSignedCert()); }},
        {"certificate of another host",
         [&] { return Site(200, date, TestAuthority::Get().OtherHostCert()); }},
        {"not a host",
         [] {
             platform::Config::Set("time.web_host", "127.0.0.1/../secret");
             return nullptr;
         }},
        {"site slower than the timeout",
         [&] {
             // 300 ms is far below the 5 s limit of Hold, so the client gives up before the
             // handler answers.
             platform::Config::Set("time.timeout_ms", "300");
             auto server = std::make_unique<LoopbackServer>();
             LoopbackServer* s = server.get();
             s->Http().Get("/", [s, date](const httplib::Request&, httplib::Response& res) {
                 s->Hold();
                 res.set_header("Date", date);
             });
             s->Start();
             platform::Config::Set("time.web_host", s->HostSetting());
             return server;
         }},
    };
    for (const auto& c : cases) {
        Restart();
        // Held until the end of the round; its destructor releases the waiting handler, so the
        // slow case does not last the full 5 s.
        const auto site = c.serve();
        EXPECT_EQ(NetDateTime::GetBeijingTime(), MinDateTime()) << c.what;
    }
}

TEST_F(NetDateTimeTest, GmtTextsInTheRfc1123PatternOnly) {
    struct Case {
        const char* text;
        std::optional<DateTime> parsed;  // nothing: refused
    };
    // Most refused rows differ from a good text in one detail. 30 Feb 2024 would roll over to 1
    // March, which is a Friday, so the weekday matches and only the day's range can refuse it.
    const Case cases[] = {
        {"Tue, 05 Mar 2024 04:00:00 GMT", MakeDateTime(2024, 3, 5, 4, 0, 0)},
        {"Thu, 01 Jan 1970 00:00:00 GMT", MakeDateTime(1970, 1, 1)},
        {"Fri, 31 Dec 9999 23:59:59 GMT", MakeDateTime(9999, 12, 31, 23, 59, 59)},
        {"Mon, 05 Mar 2024 04:00:00 GMT", std::nullopt},  // the day of the week does not match
        {"Tue, 5 Mar 2024 04:00:00 GMT", std::nullopt},
        {"Tue, 05 Mar 2024 04:00:00 UTC", std::nullopt},
        {"Tue, 05 Mar 2024 04:00 GMT", std::nullopt},
        {"Tue, 05 Mar 2024 24:00:00 GMT", std::nullopt},
        {"Fri, 30 Feb 2024 04:00:00 GMT", std::nullopt},
        {" Tue, 05 Mar 2024 04:00:00 GMT", std::nullopt},
        {"Tue, 05 Mar 2024 04:00:00 GMT ", std::nullopt},
        {"Tuesday, 05-Mar-24 04:00:00 GMT", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // Starts from a date that no row expects, so a refused text passes only if the parser
        // itself writes the minimum to the output.
        DateTime out = MakeDateTime(2000, 1, 1);
        EXPECT_EQ(NetDateTime::GMTStrParse(c.text, out), c.parsed.has_value()) << c.text;
        EXPECT_EQ(out, c.parsed.value_or(MinDateTime())) << c.text;
    }
}

}  // namespace
}  // namespace numerge::time
