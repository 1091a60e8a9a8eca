/*
 * Supplies random integers, reals, percent chances and picks from a range, drawn from one Mersenne
 * Twister engine shared by the process. The engine is created at the first draw from a system
 * seed, or by SetSeed from a given one, which makes the sequence repeatable. Draw and DrawReal
 * take the engine as an argument, so they also work on a caller's own engine without advancing the
 * shared one.
 */
#include "core/RandomHelper.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/services/Log.h"

namespace numerge::core {

namespace {

struct RandomState {
    std::optional<std::mt19937> generator;
    bool resetRegistered = false;
};

RandomState& State() {
    static RandomState state;
    return state;
}

void RegisterReset() {
    RandomState& s = State();
    if (s.resetRegistered) return;
    s.resetRegistered = true;
    // The hook clears the flag as well, so the first use after a process reset registers again.
    platform::ProcessReset::Register([] {
        State().generator.reset();
        State().resetRegistered = false;
    });
}

// Fills the buffer from the operating system's cryptographic source: getrandom(2), else
// /dev/urandom (a kernel without the call). False when neither gives every byte.
bool SystemRandomBytes(unsigned char* bytes, size_t count) {
#ifdef __EMSCRIPTEN__
    // In the browser: the page's cryptographic source, 256 bytes at most a call.
    for (size_t done = 0; done < count;) {
        const size_t part = std::min<size_t>(count - done, 256);
        if (getentropy(bytes + done, part) != 0) return false;
        done += part;
    }
    return true;
#endif
    size_t got = 0;
    while (got < count) {
        // The call may give fewer bytes than asked or be interrupted by a signal, so the loop
        // carries on from got. Other errors lead to the device below, which fills the buffer from
        // the start.
        const ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (got == count) return true;
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    got = 0;
    while (got < count) {
        const ssize_t n = read(fd, bytes + got, count - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(fd);
    return got == count;
}

// Four bytes of the cryptographic source, read little-endian as a signed 32-bit integer.
int32_t CryptoSeed() {
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (!SystemRandomBytes(bytes, sizeof bytes)) {
        // Never expected on a working system; the game still needs a seed, so take the library's source.
        platform::Log::Warning(
            "RandomHelper: the cryptographic random source failed; seeding from std::random_device");
        std::random_device rd;
        return static_cast<int32_t>(rd());
    }
    uint32_t v = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                 (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return static_cast<int32_t>(v);
}

std::mt19937& Generator() {
    RandomState& s = State();
    if (!s.generator) {
        RegisterReset();
        s.generator.emplace(static_cast<uint32_t>(CryptoSeed()));
    }
    return *s.generator;
}

}  // namespace

int RandomHelper::Draw(std::mt19937& engine, int lo, int hi) {
    if (hi < lo)
        throw std::invalid_argument("RandomHelper::Random: empty range [" + std::to_string(lo) + ", " +
                                    std::to_string(hi) + "]");
    constexpr uint64_t kRaw = uint64_t{1} << 32;  // the engine's outputs: 0 .. 2^32 - 1
    const uint64_t n = static_cast<uint64_t>(int64_t{hi} - int64_t{lo}) + 1;
    // Raw values from limit up are redrawn, so each result is equally likely. For 0 to 99, n = 100
    // and 2^32 % 100 = 96: the top 96 values are dropped, which would otherwise favour 0 to 95.
    // The 64-bit arithmetic lets the full int range give n = 2^32, where nothing is redrawn.
    const uint64_t limit = kRaw - kRaw % n;
    uint64_t raw = engine();
    while (raw >= limit) raw = engine();
    return static_cast<int>(int64_t{lo} + static_cast<int64_t>(raw % n));
}

double RandomHelper::DrawReal(std::mt19937& engine, double lo, double hi) {
    // The top 24 bits over 2^24 give a unit from 0 up to, but not including, 1; a raw 2^31 becomes
    // 0.5.
    const double unit = static_cast<double>(static_cast<uint32_t>(engine()) >> 8) / 16777216.0;
    return lo + (hi - lo) * unit;
}

int RandomHelper::Random(int minValue, int maxValue) {
    return Draw(Generator(), minValue, maxValue);
}

int RandomHelper::Random(const std::vector<int>& range) {
    if (range.empty()) throw std::invalid_argument("RandomHelper::Random: empty range array");
    // The first two entries are the inclusive bounds, lower one first, and further ones are
    // ignored. A single entry is returned without a draw.
    if (range.size() >= 2) return Random(range[0], range[1]);
    return range[0];
}

std::optional<std::vector<int>> RandomHelper::Randoms(int Count, int minNum, int MaxNum) {
    // Unlike in Random, MaxNum itself is excluded: 1 and 10 leave nine candidates, so a Count of
    // 10 gives nullopt.
    if (MaxNum < minNum || MaxNum - minNum < Count) return std::nullopt;
    std::vector<int> pool;
    pool.reserve(static_cast<size_t>(MaxNum - minNum));
    for (int v = minNum; v < MaxNum; ++v) pool.push_back(v);
    return RandomGetNum(pool, Count, false);
}

bool RandomHelper::RandomPercent(int val) {
    // With val = 30 the draws 0 to 29 succeed, 30 in 100. At 0 or less it never succeeds, at 100
    // or more always.
    return Random(0, 99) < val;
}

void RandomHelper::SetSeed(uint32_t seed) {
    RegisterReset();
    State().generator.emplace(seed);
}

void RandomHelper::Reset() {
    // The next draw takes a new system seed, even after SetSeed.
    State().generator.reset();
}

}  // namespace numerge::core
