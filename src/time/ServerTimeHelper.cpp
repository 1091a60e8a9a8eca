/*
 * Keeps a running clock that starts as the device time and switches to the server's time once a
 * usable answer arrives. OnInit goes through EnterGame to GetServerTime, whose routine polls the
 * request and hands the result to OnServerAnswer. Updata then advances the stored value in whole
 * seconds, but only after OnInit has run. The getters read that value and fall back to the device
 * clock while it is unset. A new request and the destructor both call StopRequest first, because
 * the routine's callback captures this.
 */
#include "time/ServerTimeHelper.h"

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "time/DeviceClock.h"
#include "time/HttpClient.h"
#include "time/TimeHelper.h"

namespace numerge::time {

namespace {
bool& ResetRegistered() {
    static bool registered = false;
    return registered;
}
}  // namespace

ServerTimeHelper::ServerTimeHelper() {
    // The flag keeps later instances from registering again. The reset clears it before dropping
    // the instance, so the next constructor registers anew.
    if (!ResetRegistered()) {
        ResetRegistered() = true;
        platform::ProcessReset::Register([] {
            ResetRegistered() = false;
            DropInstance();
        });
    }
}

ServerTimeHelper::~ServerTimeHelper() {
    StopRequest();
}

void ServerTimeHelper::OnInit() {
    if (m_isInit) return;
    m_isInit = true;
    EnterGame({false});
}

void ServerTimeHelper::EnterGame(const ArgList& args) {
    if (args.empty()) return;
    if (args[0].type() == typeid(bool) && std::any_cast<bool>(args[0])) return;
    // Seeds the clock with device time, so Updata has a value to advance while the request runs or
    // if it fails.
    m_dateTimeNow = TimeHelper::ToTimestampLong(DeviceClock::Now());
    GetServerTime();
}

void ServerTimeHelper::GetServerTime() {
    StopRequest();  // one request at a time
    // Without a configured server nothing is sent; it ends like a request that could not connect.
    const auto url = HttpClient::ServiceUrl("time.server_host", kServerPort, kServerPath);
    if (!url) {
        m_ConnectedNext = false;
        return;
    }
    auto request = std::make_shared<HttpRequest>(HttpMethod::Post, *url);
    // The routine may belong to the timer service rather than to this object, so the callback
    // tests this token before it touches any member.
    const std::weak_ptr<const void> life = LifeToken();
    TimeModule* service = TimeModule::Current();
    const platform::Owner& owner = service ? static_cast<const platform::Owner&>(*service) : *this;
    m_requesting = true;
    // Each frame moves the transfer on without waiting; the answer is taken in the frame it completes.
    m_routineId = platform::Scheduler::StartRoutine(
        owner,
        platform::Routine().WaitUntil([request] { return request->Poll(); }).Then([this, life, request] {
            if (life.expired()) return;
            // Cleared before the answer is handled, so a later StopRequest does not try to stop a
            // routine that has already completed.
            m_requesting = false;
            OnServerAnswer(request->Response());
        }));
}

void ServerTimeHelper::StopRequest() {
    if (!m_requesting) return;
    m_requesting = false;
    platform::Scheduler::StopRoutine(m_routineId);
}

void ServerTimeHelper::OnServerAnswer(const HttpResponse& response) {
    // Every early return below leaves the flag false and m_dateTimeNow as it was, so the clock
    // simply runs on.
    m_ConnectedNext = false;
    if (!response.IsSuccess()) return;
    auto data = ParseServerTimeData(response.body);
    if (!data) return;
    try {
        // A date-time without a zone counts as local time, so the wall-clock value is kept as it is.
        const DateTime serverTime = TimeHelper::ToDateTime(data->currentTime);
        data->currentTime = TimeHelper::ToTimestampLong(serverTime);
    } catch (const std::out_of_range&) {
        return;  // a time off the calendar is no answer
    }
    m_dateTimeNow = data->currentTime;
    m_ConnectedNext = true;
}

std::optional<ServerTimeData> ServerTimeHelper::ParseServerTimeData(const std::string& text) {
    // With exceptions turned off, malformed text yields a discarded value instead of a throw.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    const auto current = json.find("currentTime");
    if (current == json.end() || !current->is_number_integer()) return std::nullopt;
    ServerTimeData data;
    if (current->is_number_unsigned()) {
        const auto value = current->get<uint64_t>();
        // Unsigned values above the int64 maximum, such as 9223372036854775808, would turn
        // negative in the cast, so they count as no answer.
        if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        data.currentTime = static_cast<int64_t>(value);
    } else {
        data.currentTime = current->get<int64_t>();
    }
    const auto code = json.find("code");
    if (code != json.end() && code->is_number_integer()) {
        const auto value = code->get<int64_t>();
        // A status outside the int range leaves code at 0 and does not reject the time.
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            data.code = static_cast<int>(value);
        }
    }
    return data;
}

void ServerTimeHelper::Updata(float /*elapseSeconds*/, float realElapseSeconds) {
    if (!m_isInit) return;
    m_timer += realElapseSeconds;
    // Exactly 1.0 still waits. A timer at 2.5 advances the clock by 1000 ms in this frame and
    // carries 1.5 into the next.
    if (!(m_timer > 1.0f)) return;
    // At most one second per step; the rest waits in the timer for the next ones.
    m_timer -= 1.0f;
    if (m_dateTimeNow) *m_dateTimeNow += 1000;
    m_tempDayOfYear = GetTodayOfYear();
    if (m_tempDayOfYear != m_todayOfYear) m_todayOfYear = m_tempDayOfYear;
}

int64_t ServerTimeHelper::GetNowTimestampLong() const {
    return m_dateTimeNow ? *m_dateTimeNow : TimeHelper::ToTimestampLong(DeviceClock::Now());
}

int ServerTimeHelper::GetNowTimes() const {
    const int64_t secs = GetNowTimestampLong() / 1000;
    if (secs < std::numeric_limits<int>::min() || secs > std::numeric_limits<int>::max()) {
        throw std::out_of_range("GetNowTimes: seconds do not fit an int");
    }
    return static_cast<int>(secs);
}

DateTime ServerTimeHelper::GetNowDateTime() const {
    return m_dateTimeNow ? TimeHelper::ToDateTime(*m_dateTimeNow) : DeviceClock::Now();
}

int ServerTimeHelper::GetTodayOfYear() const {
    return Fields(GetNowDateTime()).dayOfYear;
}

void ServerTimeHelper::OnDispose() {
    m_activeUpdate = false;
    m_isInit = false;
    // Must stay the last statement, since no member may be touched afterwards. An object that is
    // not the current instance only has its flags cleared.
    if (HasInstance() && &I() == this) DropInstance();  // deletes this
}

}  // namespace numerge::time
