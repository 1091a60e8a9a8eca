#pragma once
// Watching a replay as a viewer does: any frame can be reached, backwards too. The game cannot run
// backwards, so a seek behind the current frame starts the game again from the replay's start (a
// new process as far as the game can tell: every process-wide state reset, the data folder emptied
// of the game) and plays the recorded frames up to the one asked for, without drawing. Forwards it
// simply plays on. Either way the game stands exactly where it stood at that frame when recorded.
//
// Besides, the taps of a replay can be gone through one by one with what the hint would have
// played at each (the analysis page).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BoardPos.h"
#include "flow/GameHost.h"
#include "platform/engine/Replay.h"

namespace numerge::automation {

class ReplayViewer {
public:
    // `options` are the program's (assets, and nothing of the replay's); `dataDir` a folder of the
    // viewer's own that it may empty of the game at every start.
    ReplayViewer(std::string path, flow::GameOptions options, std::string dataDir);
    ~ReplayViewer();
    ReplayViewer(const ReplayViewer&) = delete;
    ReplayViewer& operator=(const ReplayViewer&) = delete;

    // The game booted at the replay's start (frame 0). Throws platform::ReplayError for a replay
    // that cannot be played, std::invalid_argument for options the game refuses.
    void Start();
    // Plays the next frame; false at the end (the game stays). Throws platform::ReplayError when
    // the game goes another way than the recorded one.
    bool Step();
    // Lands on the state after `frame` frames (the last frame at most).
    void Seek(uint64_t frame);
    uint64_t Frame() const;
    uint64_t FrameCount() const;
    // The frames that deliver a tap or a key, in order: where Left and Right go.
    const std::vector<uint64_t>& InputFrames() const { return m_inputFrames; }
    uint64_t PreviousInput() const;  // the input before the current frame (0 without one)
    uint64_t NextInput() const;      // the input after it (the last frame without one)
    const platform::ReplayPlayer* Player() const { return m_player.get(); }

    struct TapReport {
        uint64_t frame = 0;
        double seconds = 0;                  // of real time into the replay
        core::BoardPos tapped{};             // the cell the player tapped
        int scored = 0;                      // what the move scored in the game
        std::optional<core::BoardPos> hint;  // the hint's tap for that position
        int tappedWorth = 0;                 // the tapped cell and the hint's, played out on the same refills
        int hintWorth = 0;
        int GivenUp() const { return hintWorth > tappedWorth ? hintWorth - tappedWorth : 0; }
    };
    // Plays the replay from its start and reports every tap on the board that started a move.
    std::vector<TapReport> AnalyseTaps();

private:
    void Restart();

    std::string m_path;
    flow::GameOptions m_baseOptions;
    std::string m_dataDir;
    std::unique_ptr<flow::GameHost> m_host;
    std::unique_ptr<platform::ReplayPlayer> m_player;
    std::vector<uint64_t> m_inputFrames;
    struct Tap {
        uint64_t frame;
        float x, y;
    };
    std::vector<Tap> m_taps;
};

// The analysis page: one line a tap with the hint's choice and the points given up (Markdown).
std::string AnalysisPage(const std::string& replayPath, const std::vector<ReplayViewer::TapReport>& taps);

}  // namespace numerge::automation
