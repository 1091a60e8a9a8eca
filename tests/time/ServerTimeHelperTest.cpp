/*
 * Checks that the synchroniser replaces the device time with the time a server answers, using
 * loopback servers and a frame loop on a virtual clock. A test writes the settings, calls OnInit
 * and runs frames until IsRequesting turns false, because a routine of the timer service carries
 * the request. The server handlers share a record of received requests, which the tests read back
 * through Seen. The helper is one instance per process, so Restart has to separate table rows. The
 * last two tests step Updata by hand and follow how the stored time grows.
 */
#include "time/ServerTimeHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServerTimeTestFixture.h"

namespace numerge::time {
namespace {

using testing::LoopbackServer;
using testing::RefusingPort;
using testing::TestAuthority;

constexpr const char* kPath = "/DateServ/date/getCurrentTime.do";

class ServerTimeHelperTest : public testing::ServerTimeFixture {
protected:
    // Starts the synchroniser and runs frames until its request has finished.
    static ServerTimeHelper& InitAndWait() {
        auto& helper = ServerTimeHelper::I();
        helper.OnInit();
        // The wait gives up after ten seconds of real time, so a request that hangs fails the next
        // check instead of blocking the run.
        FramesUntil([&] { return !helper.IsRequesting(); });
        EXPECT_FALSE(helper.IsRequesting()) << "the request never finished";
        return helper;
    }

    // A time server answering every POST with that status and body.
    static std::unique_ptr<LoopbackServer> TimeServer(int status, std::string body) {
        auto server = std::make_unique<LoopbackServer>();
        // The handler keeps a raw pointer because the server owns the handler, while the
        // unique_ptr moves out to the caller. The heap object stays where it is, so the pointer
        // holds as long as the caller keeps the server.
        LoopbackServer* s = server.get();
        s->Http().Post(kPath, [s, status, body](const httplib::Request& req, httplib::Response& res) {
            s->Record(req);
            res.status = status;
            res.set_content(body, "application/json");
        });
        // The handler is registered before the server starts, so no request can arrive ahead of
        // it. The host setting must be written before OnInit, which decides whether to send.
        s->Start();
        platform::Config::Set("time.server_host", s->HostSetting());
        return server;
    }
};

TEST_F(ServerTimeHelperTest, AnswersOfTheTimeServer) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        bool connected;
        int64_t dateTimeNow;  // 0: the device time read when the request started
    };
    // Refused rows isolate one cause each. 9000000000000000000 still fits int64_t, so it fails on
    // the calendar and not on parsing; the 70000 leading spaces are legal JSON, so only the size
    // can refuse that body. 1709600000000 lies 11200 s before the device clock's 1709611200000, so
    // the two cannot be mixed up.
    const Case cases[] = {
        {"good answer", 200, R"({"currentTime":1000,"code":0})", true, 1000},
        {"the body's code is not consulted", 200, R"({"code":503,"currentTime":1709600000000})", true,
         1709600000000},
        {"HTTP error", 500, R"({"currentTime":1000,"code":0})", false, 0},
        {"not found", 404, "", false, 0},
        {"not JSON", 200, "<html>maintenance</html>", false, 0},
        {"JSON without currentTime", 200, R"({"code":0})", false, 0},
        {"currentTime as text", 200, R"({"currentTime":"1000"})", false, 0},
        {"JSON null", 200, "null", false, 0},
        {"empty body", 200, "", false, 0},
        {"a time off the calendar", 200, R"({"currentTime":9000000000000000000})", false, 0},
        {"a body beyond the limit", 200, std::string(70000, ' ') + R"({"currentTime":1000})", false, 0},
    };
    for (const auto& c : cases) {
        // Restart clears the settings and lets OnInit start anew, so it has to come before
        // TimeServer writes the host.
        Restart();
        const auto server = TimeServer(c.status, c.body);
        auto& helper = InitAndWait();
        EXPECT_EQ(helper.ConnectedNext(), c.connected) << c.what;
        // The device clock moves on with each frame of the wait, yet a failed request leaves
        // exactly BaseTimestamp: the value was stored when the request started and is not read
        // again.
        EXPECT_EQ(helper.dateTimeNow(), c.dateTimeNow ? c.dateTimeNow : BaseTimestamp()) << c.what;
        EXPECT_EQ(helper.GetNowTimestampLong(), c.dateTimeNow ? c.dateTimeNow : BaseTimestamp()) << c.what;
        const auto seen = server->Seen();
        // An assertion, because the lines below index the first entry. Exactly one request also
        // shows that a refused answer is not retried.
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(seen[0].method, "POST") << c.what;
        EXPECT_EQ(seen[0].path, kPath) << c.what;
        EXPECT_EQ(seen[0].body, "") << c.what;
    }
}

TEST_F(ServerTimeHelperTest, AnsweredTimeReadsBackAsDateTime) {
    const auto server = TimeServer(200, R"({"currentTime":1000,"code":0})");
    auto& helper = InitAndWait();
    // 1000 ms after the reference of 1970-01-01 08:00:00 is 08:00:01, so the whole-second reading
    // is 1 and the day of the year is 1.
    EXPECT_EQ(helper.GetNowDateTime(), MakeDateTime(1970, 1, 1, 8, 0, 1));
    EXPECT_EQ(helper.GetNowTimes(), 1);
    EXPECT_EQ(helper.GetTodayOfYear(), 1);
}

TEST_F(ServerTimeHelperTest, WithoutAnAnswerTheDeviceTimeStays) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<LoopbackServer>()> serve;  // may leave the settings alone
    };
    // Declared outside the table because the row captures it by reference and runs later, inside
    // the loop.
    RefusingPort refusing;
    // Serves a correct answer under the given certificate, so when such a row fails, the cause is
    // the connection and not the body.
    auto answering = [](X509* cert) {
        auto server = std::make_unique<LoopbackServer>(cert);
        server->Http().Post(kPath, [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"currentTime":1000,"code":0})", "application/json");
        });
        server->Start();
        platform::Config::Set("time.server_host", server->HostSetting());
        return server;
    };
    const Case cases[] = {
        {"no server configured", [] { return nullptr; }},
        {"connection refused",
         [&] {
             platform::Config::Set("time.server_host", refusing.HostSetting());
             return nullptr;
         }},
        {"self-signed certificate", [&] { return answering(TestAuthority::Get().SelfSignedCert()); }},
        {"certificate of another host", [&] { return answering(TestAuthority::Get().OtherHostCert()); }},
        {"authority not trusted (system store only)",
         [&] {
             auto server = answering(TestAuthority::Get().LoopbackCert());
             // Overrides the authority file that Restart has set, which works because serve runs
             // after Restart.
             platform::Config::Set("time.ca_file", "");
             return server;
         }},
        {"server slower than the timeout",
         [&] {
             // Shortens the 3000 ms set by Restart, so that the handler waiting in Hold outlasts
             // the limit and the row still ends quickly.
             platform::Config::Set("time.timeout_ms", "300");
             auto server = std::make_unique<LoopbackServer>();
             LoopbackServer* s = server.get();
             s->Http().Post(kPath, [s](const httplib::Request&, httplib::Response& res) {
                 s->Hold();
                 res.set_content(R"({"currentTime":1000,"code":0})", "application/json");
             });
             s->Start();
             platform::Config::Set("time.server_host", s->HostSetting());
             return server;
         }},
    };
    for (const auto& c : cases) {
        Restart();
        // Held for the whole row, since the server has to live until the request has finished.
        // Rows without a server keep a null pointer here.
        const auto server = c.serve();
        auto& helper = InitAndWait();
        EXPECT_FALSE(helper.ConnectedNext()) << c.what;
        EXPECT_EQ(helper.dateTimeNow(), BaseTimestamp()) << c.what;
        EXPECT_EQ(helper.GetNowDateTime(), Base()) << c.what;
    }
}

TEST_F(ServerTimeHelperTest, HostSettingsThatAreNotAHostAreRefused) {
    // Created before the loop so that one capture collects the warnings of all rows.
    platform::LogCapture log;
    for (const char* bad : {"127.0.0.1/other/path?x=", "https://127.0.0.1", "user@127.0.0.1", "127.0.0.1:0",
                            "127.0.0.1:99999", "time server", "[::1"}) {
        Restart();
        platform::Config::Set("time.server_host", bad);
        auto& helper = ServerTimeHelper::I();
        // No frames are run: the setting is judged inside OnInit itself, which then stores the
        // device time without sending.
        helper.OnInit();
        EXPECT_FALSE(helper.IsRequesting()) << bad;  // nothing was sent
        EXPECT_EQ(helper.dateTimeNow(), BaseTimestamp()) << bad;
    }
    // Seven bad values with one warning each; a value accepted silently or reported twice would
    // change the sum.
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 7);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "time.server_host"));
}

TEST_F(ServerTimeHelperTest, TheRequestRunsAcrossFramesWithoutHoldingThemUp) {
    auto server = std::make_unique<LoopbackServer>();
    LoopbackServer* s = server.get();
    s->Http().Post(kPath, [s](const httplib::Request& req, httplib::Response& res) {
        // Recorded before the hold, so the test can tell that the request has arrived while its
        // answer is still pending.
        s->Record(req);
        s->Hold();
        res.set_content(R"({"currentTime":5000,"code":0})", "application/json");
    });
    s->Start();
    platform::Config::Set("time.server_host", s->HostSetting());

    int progress = 0;
    // The period of 1000 s lies far beyond the test, so the timer does not complete and its
    // progress callback simply counts frames.
    service->AddFrameTimer(
        1000, true, [] {}, [&](float) { ++progress; });
    auto& helper = ServerTimeHelper::I();
    helper.OnInit();
    FramesUntil([&] { return !s->Seen().empty(); });  // the server holds the request now
    // Thirty frames sleep about a millisecond each, which stays well below the 3000 ms timeout
    // while the answer is held back.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(helper.IsRequesting());
    EXPECT_FALSE(helper.ConnectedNext());
    EXPECT_GT(progress, 30);  // every frame ran its timer service step meanwhile
    EXPECT_EQ(platform::Scheduler::RunningRoutineCount(*service), 1u);  // a routine of the service

    s->Release();
    FramesUntil([&] { return !helper.IsRequesting(); });
    EXPECT_TRUE(helper.ConnectedNext());
    EXPECT_EQ(helper.dateTimeNow(), 5000);
    EXPECT_EQ(platform::Scheduler::RunningRoutineCount(*service), 0u);
}

TEST_F(ServerTimeHelperTest, StartsOnceAndOnlyForAFalseFirstArgument) {
    const auto server = TimeServer(200, R"({"currentTime":1000,"code":0})");
    auto& helper = ServerTimeHelper::I();
    // Neither a true first argument nor an empty list starts the helper: no request goes out and
    // no time is stored.
    helper.EnterGame({true});
    helper.EnterGame({});
    EXPECT_FALSE(helper.IsRequesting());
    EXPECT_FALSE(helper.dateTimeNow().has_value());
    EXPECT_FALSE(helper.isInit());

    helper.OnInit();
    helper.OnInit();  // started already: no second request
    EXPECT_TRUE(helper.isInit());
    FramesUntil([&] { return !helper.IsRequesting(); });
    // Extra frames give a second request the chance to reach the server before the count is taken.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(server->Seen().size(), 1u);
    EXPECT_EQ(helper.dateTimeNow(), 1000);
}

TEST_F(ServerTimeHelperTest, DisposeDropsTheInstanceAndItsRequest) {
    auto server = std::make_unique<LoopbackServer>();
    LoopbackServer* s = server.get();
    s->Http().Post(kPath, [s](const httplib::Request& req, httplib::Response& res) {
        s->Record(req);
        s->Hold();
        res.set_content(R"({"currentTime":1000,"code":0})", "application/json");
    });
    s->Start();
    platform::Config::Set("time.server_host", s->HostSetting());

    auto* first = &ServerTimeHelper::I();
    // Set to a value other than the default so that the fresh instance below can be told from this
    // one.
    first->SetActiveUpdate(true);
    first->OnInit();
    // Waits until the server has the request, so that the dispose meets one truly in flight.
    FramesUntil([&] { return !s->Seen().empty(); });
    // The pointer is not used after this call, because the instance behind it is gone.
    first->OnDispose();
    EXPECT_FALSE(ServerTimeHelper::HasInstance());
    s->Release();
    for (int i = 0; i < 30; ++i) Frame();  // the aborted request's answer goes nowhere

    // Creates the next instance, which must show neither the old flags nor the 1000 that the
    // released handler wrote.
    auto& fresh = ServerTimeHelper::I();
    EXPECT_FALSE(fresh.isInit());
    EXPECT_FALSE(fresh.ActiveUpdate());
    EXPECT_FALSE(fresh.ConnectedNext());
    EXPECT_FALSE(fresh.dateTimeNow().has_value());
    EXPECT_EQ(platform::Scheduler::RunningRoutineCount(*service), 0u);
}

TEST_F(ServerTimeHelperTest, OnceASecondStepAddsAtMostOneSecond) {
    auto& helper = ServerTimeHelper::I();
    helper.Updata(5, 5);  // not started: nothing
    EXPECT_EQ(helper.timer(), 0.0f);
    helper.OnInit();  // no server configured: the device time
    const int64_t start = BaseTimestamp();
    struct Row {
        float real;
        float timer;
        int64_t grown;
    };
    // Each step adds the real time, then takes 1 off and adds 1000 ms if the timer is above 1. In
    // the sixth row 0.5 + 5.0 gives 5.5, which leaves 4.5 and a total of 3000; the rows of 0.0
    // then work off the rest until 0.5 is no longer above 1.
    const Row rows[] = {
        {0.5f, 0.5f, 0},    {0.5f, 1.0f, 0},     // not above 1 yet
        {0.5f, 0.5f, 1000}, {0.5f, 1.0f, 1000},  // passes 1 at the third frame (1.5)
        {0.5f, 0.5f, 2000}, {5.0f, 4.5f, 3000},  // a long frame still adds a single second
        {0.0f, 3.5f, 4000}, {0.0f, 2.5f, 5000},  // the rest comes one second per step
        {0.0f, 1.5f, 6000}, {0.0f, 0.5f, 7000}, {0.0f, 0.5f, 7000},
    };
    int frame = 0;
    for (const auto& r : rows) {
        ++frame;
        // The first argument is doubled on purpose: if it counted, the first row would read 1.0
        // instead of 0.5.
        helper.Updata(r.real * 2, r.real);  // game time does not count
        EXPECT_FLOAT_EQ(helper.timer(), r.timer) << "frame " << frame;
        EXPECT_EQ(helper.GetNowTimestampLong(), start + r.grown) << "frame " << frame;
    }
}

TEST_F(ServerTimeHelperTest, QueriesFollowTheDeviceUntilStartedAndTheDayOfYearAcrossNewYear) {
    auto& helper = ServerTimeHelper::I();
    EXPECT_EQ(helper.GetNowTimestampLong(), BaseTimestamp());
    // 60 frames of 16667 microseconds make 1000020, which the device clock cuts to 1000 ms.
    for (int i = 0; i < 60; ++i) Frame();  // one second of the device clock
    EXPECT_EQ(helper.GetNowTimestampLong(), BaseTimestamp() + 1000);
    EXPECT_EQ(helper.GetNowDateTime(), Base() + std::chrono::milliseconds(1000));
    EXPECT_EQ(helper.GetNowTimes(), BaseTimestamp() / 1000 + 1);
    EXPECT_EQ(helper.GetTodayOfYear(), 65);  // 5 March of a leap year

    Restart();
    // Must follow Restart, which installs its own clock. This one stands still, so the change of
    // year below comes from Updata alone.
    DeviceClock::Set([] { return MakeDateTime(2024, 12, 31, 23, 59, 58); });
    auto& started = ServerTimeHelper::I();
    started.OnInit();
    // The day is not worked out by OnInit; it stays at -1 until a step adds a second.
    EXPECT_EQ(started.todayOfYear(), -1);
    // 1.5 is above 1, so one second is added (23:59:59, day 366 of a leap year) and 0.5 remains.
    // The next step reaches 1.5 again and crosses midnight.
    started.Updata(1.5f, 1.5f);
    EXPECT_EQ(started.todayOfYear(), 366);
    started.Updata(1.0f, 1.0f);
    EXPECT_EQ(started.GetNowDateTime(), MakeDateTime(2025, 1, 1));
    EXPECT_EQ(started.todayOfYear(), 1);
}

}  // namespace
}  // namespace numerge::time
