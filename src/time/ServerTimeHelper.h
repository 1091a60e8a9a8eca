#pragma once
// Asks the game's time server once for the current time and keeps it as a millisecond timestamp,
// advancing it by itself once a second of real time; answers with the device time until (or unless)
// the server answered. The request is a routine on the timer service that moves the transfer on a
// little each frame, so no frame ever waits for the network. Failures are quiet: the device time stays.
// Setting "time.server_host": host or host:port of the time server (https, port 8453 by default);
// empty, nothing is asked.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Scheduler.h"
#include "time/DateTime.h"
#include "time/TimeModule.h"
#include "util/SingleInstance.h"

namespace numerge::time {

struct HttpResponse;

// The time server's answer.
struct ServerTimeData {
    int64_t currentTime = 0;  // millisecond timestamp from the reference date
    int code = 0;             // the server's status; not consulted
};

class ServerTimeHelper : public util::SingleInstance<ServerTimeHelper>, public platform::Owner {
    friend class util::SingleInstance<ServerTimeHelper>;

public:
    static constexpr int kServerPort = 8453;
    static constexpr const char* kServerPath = "/DateServ/date/getCurrentTime.do";

    ~ServerTimeHelper() override;

    bool ActiveUpdate() const { return m_activeUpdate; }
    void SetActiveUpdate(bool value) { m_activeUpdate = value; }

    void OnInit();
    // Starts the request unless the list is empty or its first entry is the boolean true.
    void EnterGame(const ArgList& args = {});
    // The once-a-second step; its owner calls it each frame.
    void Updata(float elapseSeconds, float realElapseSeconds);

    int64_t GetNowTimestampLong() const;
    int GetNowTimes() const;
    DateTime GetNowDateTime() const;
    int GetTodayOfYear() const;
    bool ConnectedNext() const { return m_ConnectedNext; }
    // Drops the instance: the next I() makes a new one. Nothing of this object may be used after.
    void OnDispose();

    bool isInit() const { return m_isInit; }
    std::optional<int64_t> dateTimeNow() const { return m_dateTimeNow; }
    float timer() const { return m_timer; }
    int todayOfYear() const { return m_todayOfYear; }
    // A request is on its way (its routine is waiting).
    bool IsRequesting() const { return m_requesting; }

    // The server's JSON answer; nothing unless it is an object with an integer "currentTime".
    static std::optional<ServerTimeData> ParseServerTimeData(const std::string& text);

private:
    ServerTimeHelper();
    void GetServerTime();
    void StopRequest();
    void OnServerAnswer(const HttpResponse& response);

    bool m_activeUpdate = false;
    bool m_isInit = false;
    std::optional<int64_t> m_dateTimeNow;
    float m_timer = 0;
    int m_todayOfYear = -1;
    int m_tempDayOfYear = -1;
    bool m_ConnectedNext = false;
    bool m_requesting = false;
    uint64_t m_routineId = 0;
};

}  // namespace numerge::time
