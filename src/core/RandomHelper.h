#pragma once
// The one process-wide pseudo-random source. Seeded once, on first use, from four bytes of the
// operating system's cryptographic random source (getrandom, else /dev/urandom; read little-endian
// as a signed 32-bit integer). Random(min, max) includes both ends.
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace numerge::core {

class RandomHelper {
public:
    // An integer of [lo, hi], both ends included, made from the engine's raw 32-bit output by the
    // game's own rule, so that a seed deals the same game whatever C++ library the game was built
    // with (std::uniform_int_distribution leaves its mapping to each library). With n = hi - lo + 1
    // values, a raw draw below the largest multiple of n under 2^32 gives lo + raw % n; a draw at
    // or above it is thrown away and the engine drawn again. Every draw of the game, its solver,
    // its bots and its soak player comes through here. Throws std::invalid_argument when hi < lo.
    static int Draw(std::mt19937& engine, int lo, int hi);
    // A real number of [lo, hi), from one raw draw by the same kind of rule (its top 24 bits).
    static double DrawReal(std::mt19937& engine, double lo, double hi);

    static int Random(int minValue, int maxValue);
    static int Random(const std::vector<int>& range);  // two or more entries: Random(r[0], r[1])
    // Count distinct values from [minNum, MaxNum) in random order; nothing when the range is too small.
    static std::optional<std::vector<int>> Randoms(int Count, int minNum, int MaxNum);
    static bool RandomPercent(int val);

    // Swaps from the end: for i = n-1 down to 2, j = Random(0, i-1). Lists under three stay as they are.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        for (int i = static_cast<int>(list.size()) - 1; i >= 2; --i) {
            int j = Random(0, i - 1);
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }
    template <class T>
    static T RandomElement(const std::vector<T>& list) {
        if (list.empty()) throw std::invalid_argument("RandomHelper::RandomElement: empty list");
        return list[static_cast<size_t>(Random(0, static_cast<int>(list.size()) - 1))];
    }
    // Up to maxNum elements drawn without repetition (see the .cpp); works on a copy when isClone.
    template <class T>
    static std::vector<T> RandomGetNum(std::vector<T>& list, int maxNum, bool isClone) {
        std::vector<T> copy;
        std::vector<T>& src = isClone ? (copy = list, copy) : list;
        std::vector<T> result;
        int remaining = static_cast<int>(src.size());
        for (int k = 0; k < maxNum && k < static_cast<int>(src.size()); ++k) {
            int pos = Random(0, remaining - 1);
            result.push_back(src[static_cast<size_t>(pos)]);
            src[static_cast<size_t>(pos)] = src[static_cast<size_t>(remaining - 1)];
            --remaining;
        }
        return result;
    }
    template <class E>
    static E RandomEnum(int count) {
        return static_cast<E>(Random(0, count - 1));
    }

    // Seeding seam for tests, replays and --seed: (re)creates the generator with a fixed seed, so a
    // run can be reproduced draw for draw. The game itself never calls it; without it the seed comes
    // from the cryptographic source on first use.
    static void SetSeed(uint32_t seed);
    // Forgets the generator, so the next draw seeds it again (a new process).
    static void Reset();
};

}  // namespace numerge::core
