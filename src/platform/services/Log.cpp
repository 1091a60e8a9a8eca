/*
 * Sends each line to the stderr console and then to the registered sinks, in the thread that logs
 * it and under one lock, so lines from several threads do not interleave. The console filter does
 * not affect what the sinks get or the error count. A LogCapture is one such sink: it registers
 * itself on construction, gathers lines under its own mutex, and unregisters before its members go
 * away.
 */
#include "platform/services/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <atomic>
#include <map>
#include <memory>

namespace numerge::platform {

namespace {

struct LogState {
    // Recursive so a sink may log; a sink is never called after RemoveSink returns.
    std::recursive_mutex mutex;
    // Ids only rise, so the map's order is the order of registration.
    std::map<int, Log::Sink> sinks;
    int nextSink = 1;
    bool consoleEnabled = true;
    LogLevel consoleLevel = LogLevel::Info;
    // Atomic because it is counted and read without the mutex.
    std::atomic<int> errors{0};
    std::shared_ptr<spdlog::logger> console;
};

// Never destroyed: lines may still be written while other statics go away at exit.
LogState& State() {
    static LogState* state = [] {
        auto* s = new LogState;
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        s->console = std::make_shared<spdlog::logger>("numerge", sink);
        s->console->set_pattern("[%H:%M:%S.%e] [%l] %v");
        // Lets every level through, leaving the filtering to consoleLevel in Write.
        s->console->set_level(spdlog::level::trace);
        return s;
    }();
    return *state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Info(const std::string& text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(const std::string& text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(const std::string& text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, const std::string& text) {
    LogState& s = State();
    if (level == LogLevel::Error) s.errors.fetch_add(1);
    std::lock_guard lock(s.mutex);
    // Relies on LogLevel being declared in rising severity: a minimum of Warning (1) drops Info
    // (0) and passes Error (2).
    if (s.consoleEnabled && static_cast<int>(level) >= static_cast<int>(s.consoleLevel)) {
        // The text is an argument, not the format, so braces in it are printed as they stand.
        s.console->log(ToSpd(level), "{}", text);
    }
    for (auto& [id, sink] : s.sinks) {
        // Calling an empty std::function would throw.
        if (sink) sink(level, text);
    }
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

// Waits for a Write under way on another thread; an unknown id changes nothing.
void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetConsoleEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleEnabled = enabled;
}

void Log::SetConsoleLevel(LogLevel minimum) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleLevel = minimum;
}

int Log::ErrorCount() {
    return State().errors.load();
}
void Log::ResetCounters() {
    State().errors.store(0);
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so the capture must stay in place until the destructor
    // removes it.
    m_sink = Log::AddSink([this](LogLevel level, const std::string& text) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({level, text});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(m_sink);
}

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& line : m_lines)
        if (line.level == level) out.push_back(line.text);
    return out;
}

bool LogCapture::Contains(LogLevel level, const std::string& fragment) const {
    std::lock_guard lock(m_mutex);
    for (const auto& line : m_lines)
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& line : m_lines)
        if (line.level == level) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace numerge::platform
