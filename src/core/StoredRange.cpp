/*
 * Brings a loaded game record into range field by field and reports what had to change.
 * BringIntoRange passes each field to one Ranger, which corrects it in place and adds a line of
 * text when the value moved or when the caller says its saved text did not fit the type. Order
 * matters, because the queue limits depend on a level that has already been corrected. The
 * saturating sums at the end work separately from this, through 64-bit intermediates.
 */
#include "core/StoredRange.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include <cstdio>

#include "core/BoardRules.h"

namespace numerge::core {

namespace {

// Nine significant digits are enough to tell any two floats apart, so a timer just above the limit
// is not reported as equal to it.
std::string FloatText(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

class Ranger {
public:
    explicit Ranger(const std::map<std::string, std::string>& beyondType) : m_beyondType(beyondType) {}

    // A saved 99999999999 arrives already held at INT_MAX, so clamping changes nothing; the lookup
    // in m_beyondType is what still gets it reported.
    void Int(const char* member, int& v, int low, int high) {
        const int kept = std::clamp(v, low, high);
        if (kept != v || m_beyondType.count(member)) Note(member, std::to_string(v), std::to_string(kept));
        v = kept;
    }

    void Timer(float& v) {
        float kept = v;
        // NaN fails every comparison, so without its own test it would pass both limits and be
        // kept.
        if (std::isnan(v) || v < 0)
            kept = 0;  // no clock left: the level starts afresh
        else if (v > kMaxTimerSeconds)
            kept = kMaxTimerSeconds;
        if (kept != v || std::isnan(v)) Note("timer", FloatText(v), FloatText(kept));
        v = kept;
    }

    // Cells are whole values of at least 1 (a cell that falls to 0 or below is removed at once).
    void Board(const char* member, std::optional<core::Board>& board) {
        if (!board) return;
        int changed = 0;
        for (auto& row : *board)
            for (int& cell : row)
                if (cell < 1) {
                    cell = 1;
                    ++changed;
                }
        if (changed)
            lines.push_back(std::string("The saved game's \"") + member + "\" held " +
                            std::to_string(changed) + " cell value(s) below 1; they are read as 1");
        else if (const auto it = m_beyondType.find(member); it != m_beyondType.end())
            lines.push_back(std::string("The saved game's \"") + member + "\" held " + it->second +
                            ", beyond 32 bits; it is read as 2147483647");
    }

    // Queue values come from the level's table (its negative task value up to 5); 0 marks an empty
    // slot, and the empty slots come last.
    void Queue(const char* member, std::optional<core::Queue>& queue, int level) {
        if (!queue) return;
        // The level must be at least 1 and within kMaxLevel here, or the task value could overflow
        // or put the lower limit above the upper one, which std::clamp does not allow.
        const int low = -TaskValue(level);
        core::Queue kept{};
        size_t n = 0;
        // Non-zero values move to the front in their old order and the rest stays 0: 0, 7, 3
        // becomes 5, 3, 0.
        for (int v : *queue)
            if (v != 0) kept[n++] = std::clamp(v, low, kMaxQueueValue);
        if (kept != *queue || m_beyondType.count(member)) {
            std::string found, now;
            for (size_t i = 0; i < queue->size(); ++i) {
                found += (i ? "," : "") + std::to_string((*queue)[i]);
                now += (i ? "," : "") + std::to_string(kept[i]);
            }
            Note(member, "[" + found + "]", "[" + now + "]");
        }
        *queue = kept;
    }

    std::vector<std::string> lines;

private:
    // For a value that did not fit its type, the saved text replaces the number found, since that
    // number is only the limit it was held at.
    void Note(const char* member, std::string found, const std::string& kept) {
        if (const auto it = m_beyondType.find(member); it != m_beyondType.end()) found = it->second;
        lines.push_back(std::string("The saved game's \"") + member + "\" was " + found +
                        ", out of range; it is read as " + kept);
    }

    // Held by reference, so the map must outlive the Ranger.
    const std::map<std::string, std::string>& m_beyondType;
};

}  // namespace

std::vector<std::string> BringIntoRange(GlobalData& d, const std::map<std::string, std::string>& beyondType) {
    Ranger r(beyondType);
    r.Int("score", d.score, 0, INT_MAX);
    r.Int("maxMergeNum", d.maxMergeNum, 0, INT_MAX);
    r.Int("topScore", d.topScore, 0, INT_MAX);
    // Must run before the two Queue calls, which take their lower limit from d.level.
    r.Int("level", d.level, 1, kMaxLevel);
    r.Board("boradData", d.boradData);
    r.Board("lastBoradData", d.lastBoradData);
    r.Queue("numberSolider", d.numberSolider, d.level);
    r.Queue("lastNumberSolider", d.lastNumberSolider, d.level);
    r.Int("fillNumSoliderDaoJu", d.fillNumSoliderDaoJu, 0, INT_MAX);
    r.Int("daluanDaoJu", d.daluanDaoJu, 0, INT_MAX);
    r.Int("killSomeNumDaoJu", d.killSomeNumDaoJu, 0, INT_MAX);
    r.Int("addFiveDaoJu", d.addFiveDaoJu, 0, INT_MAX);
    r.Int("killRowDaoJu", d.killRowDaoJu, 0, INT_MAX);
    r.Int("killColDaoJu", d.killColDaoJu, 0, INT_MAX);
    r.Int("lastStepDaoJu", d.lastStepDaoJu, 0, INT_MAX);
    r.Timer(d.timer);
    r.Int("currentGolaScore", d.currentGolaScore, 0, INT_MAX);
    r.Int("hintsUsed", d.hintsUsed, 0, kHintsPerLevel);
    r.Int("hintDaoJu", d.hintDaoJu, 0, INT_MAX);
    // A member of a local object is not moved implicitly, so without std::move the lines would be
    // copied.
    return std::move(r.lines);
}

// INT_MAX + 1 is 2147483648 in 64 bits and comes back as INT_MAX.
int SaturatedAdd(int a, int b) {
    const int64_t sum = int64_t{a} + int64_t{b};
    return static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

// The product of two 32-bit ints is at most 2^62 in size, so the 64-bit step cannot overflow.
int SaturatedMul(int a, int b) {
    const int64_t product = int64_t{a} * int64_t{b};
    return static_cast<int>(std::clamp<int64_t>(product, INT_MIN, INT_MAX));
}

}  // namespace numerge::core
