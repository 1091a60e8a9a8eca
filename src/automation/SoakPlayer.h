#pragma once
// The soak player: a seeded random player that plays whole runs on the headless backend — taps,
// props, undo, restarts, trips to the start screen (also Pause then Menu while a move runs), focus
// losses, shop visits, reward videos that succeed, fail or arrive late, changes of language, and
// process restarts from the save file (clean ones, crashes, and a close just after a confirmed
// restart) — and checks after every step that the game is still sound.
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/GlobalData.h"
#include "platform/engine/Types.h"

namespace numerge::platform {
class Harness;
class LogCapture;
class UIFormLogic;
}  // namespace numerge::platform

namespace numerge::flow {
class GameHost;
}  // namespace numerge::flow

namespace numerge::automation {

struct SoakOptions {
    uint32_t seed = 1;
    std::string dataDir;     // the save folder; empty: a temporary one, removed at the end
    std::string assetsDir;   // empty: the game's assets
    long maxSteps = 1000;    // 0: no limit
    double wallSeconds = 0;  // 0: no limit
};

struct SoakReport {
    long steps = 0;
    long checks = 0;    // steps after which the play screen was checked at rest
    long restarts = 0;  // process restarts with the shutdown save
    long crashes = 0;   // process restarts without it
    long taps = 0;
    long presses = 0;
    long ruledSteps = 0;  // taps and props whose queue, score and prop count were checked
    int highestLevel = 1;
    long violationCount = 0;
    std::vector<std::string> violations;  // the first ones, each with its step
    std::map<std::string, long> pressed;  // handler -> times pressed
    std::string Summary() const;
};

class SoakPlayer {
public:
    explicit SoakPlayer(SoakOptions options);
    ~SoakPlayer();
    SoakPlayer(const SoakPlayer&) = delete;
    SoakPlayer& operator=(const SoakPlayer&) = delete;

    // Plays until the step or time limit, or the first violation when stopAtFirst is set.
    SoakReport Run(std::ostream* progress = nullptr, bool stopAtFirst = false);

private:
    void Start();
    // A clean stop saves as the game does at shutdown; `saved` then gets the record as saved.
    void Stop(bool clean, std::string* saved = nullptr);
    void Frame();
    void Advance(double seconds);
    void Step();
    void TapCell();
    bool PressButton();
    void ChangeAds();
    void MenuDuringAMove();
    void SwitchLanguage();
    void QuitRightAfterARestart();
    void Settle();
    bool Rested() const;
    void Check();
    void Violation(const std::string& what);
    void Note(const std::string& what);
    platform::UIFormLogic* Top() const;
    void CheckStepRule();
    void TapAt(platform::Vec2 point);
    // Within the form manager's double-tap time of the player's last tap: a tap now may be dropped.
    bool RightAfterATap() const;

    // What a tap or a prop taken on the play screen at rest must leave once the board has settled
    // (checked when the play screen is still the top form then).
    struct StepRule {
        enum Kind { None, TapUsesHead, NoHeadUsed, Full, Snapshot, Unchanged } kind = None;
        std::string what;
        size_t queueBefore = 0;
        int scoreBefore = 0;
        int prop = -1;  // the prop pressed, its count before, and whether the press must use one
        int propBefore = 0;
        bool propActs = false;
        core::Queue snapshotQueue{};  // the undo snapshot
        std::optional<core::Board> snapshotBoard;
        int merges = 0;  // the longest chain seen while the step settled
    };

    SoakOptions m_options;
    std::mt19937 m_rng;
    std::string m_dataDir;
    bool m_ownsDataDir = false;
    std::unique_ptr<platform::Harness> m_harness;
    std::unique_ptr<flow::GameHost> m_host;
    std::unique_ptr<platform::LogCapture> m_log;
    SoakReport m_report;
    int m_lastTopScore = 0;
    int m_lastMaxMerge = 0;
    int64_t m_lastTapMicros = -1;
    StepRule m_rule;
    int m_stuckSteps = 0;
    double m_loadingSince = -1;
    std::deque<std::string> m_recent;  // the last steps, told with the first violation
};

}  // namespace numerge::automation
