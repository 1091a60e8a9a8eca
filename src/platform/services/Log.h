#pragma once
// The engine's log: information, warning and error levels. Lines go to the console (spdlog) and to
// every registered sink, so tests can capture and assert on them.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace numerge::platform {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;
    static void Info(const std::string& text);
    static void Warning(const std::string& text);
    static void Error(const std::string& text);
    static void Write(LogLevel level, const std::string& text);

    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Console output on or off (tests and the command-line tool keep stdout clean).
    static void SetConsoleEnabled(bool enabled);
    static void SetConsoleLevel(LogLevel minimum);
    // Number of error lines written since start (or the last ResetCounters).
    static int ErrorCount();
    static void ResetCounters();
};

// Collects every line written while it lives. Thread-safe (ad callbacks may log from a worker).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts(LogLevel level) const;
    // True when some line of that level contains the fragment.
    bool Contains(LogLevel level, const std::string& fragment) const;
    int Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    int m_sink = -1;
};

}  // namespace numerge::platform
