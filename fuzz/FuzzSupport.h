#pragma once
// Shared set-up of the fuzz targets: a quiet log, and a reader that turns fuzz bytes into choices.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Log.h"

namespace numerge::fuzz {

inline void QuietOnce() {
    static bool done = [] {
        platform::Log::SetConsoleEnabled(false);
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
    std::string Rest() {
        std::string s(reinterpret_cast<const char*>(m_data + m_pos), m_size - m_pos);
        m_pos = m_size;
        return s;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

}  // namespace numerge::fuzz
