#pragma once
// Shared set-up of the fuzz targets: a quiet log, a reader that turns fuzz bytes into choices, and a
// data folder of the fuzz process's own in which each input starts as a new process would.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/services/Assets.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"

namespace numerge::fuzz {

// The game's log stays off the console, unless NUMERGE_FUZZ_LOG is set (to look into a finding).
inline void QuietOnce() {
    static bool done = [] {
        platform::Log::SetConsoleEnabled(std::getenv("NUMERGE_FUZZ_LOG") != nullptr);
        return true;
    }();
    (void)done;
}

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    uint8_t Next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    int Pick(int n) { return n <= 0 ? 0 : Next() % n; }
    std::string Take(size_t n) {
        n = std::min(n, m_size - m_pos);
        std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return s;
    }
    std::string Rest() { return Take(m_size - m_pos); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

namespace detail {

inline std::string MakeTempFolder() {
    namespace fs = std::filesystem;
    // A memory file system where there is one: every save flushes its file to disk.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "numerge-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    static std::string removeAtExit;
    removeAtExit = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(removeAtExit, ignored);
    });
    return pattern;
}

}  // namespace detail

// The preference folder of this fuzz process (made on first use, removed at exit).
inline const std::string& PreferenceFolder() {
    static const std::string folder = detail::MakeTempFolder();
    return folder;
}

// A new process over an empty preference folder: every singleton dropped, settings cleared, the
// console quiet. Each input starts from here, so a run depends on its input alone.
inline void FreshProcess() {
    QuietOnce();
    platform::ProcessReset::RunAll();
    platform::Config::Clear();
    platform::Log::ResetCounters();
    const std::string& pref = PreferenceFolder();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(pref, ec))
        std::filesystem::remove_all(e.path(), ec);
    platform::AppPaths::SetPreferencePath(pref);
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A finding: libFuzzer keeps the input that reached it.
[[noreturn]] inline void Finding() {
    __builtin_trap();
}

}  // namespace numerge::fuzz
