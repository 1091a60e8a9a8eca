#pragma once
// Replays: a run written down frame by frame as it is played, and played back exactly.
//
// The file is text, one record a line, each line flushed as soon as it is written (so a run that
// crashes keeps everything up to its last input):
//   numerge-replay 2              the format (another is refused)
//   version 0.1.0                 the game that recorded it (another version is refused)
//   seed 12345                    the random source's seed
//   language French               the display language asked for ("-": the device's)
//   ads fill                      how the simulated ad network answered
//   save 3A9F...                  the save file the run started from, hex ("-": none)
//   begin
//   frames N DELTA                N frames, each of DELTA real microseconds
//   suspend FRAME 0|1             from that frame on the application is (not) suspended
//   screen FRAME W H              the screen size from that frame on
//   tap FRAME X Y                 a tap at a point of the 1080 x 1920 design screen
//   key FRAME K C S               a key press: the key's number, Ctrl and Shift held (0 or 1)
//   focus FRAME 0|1               the application lost or gained focus
//   end FRAME                     the run ended cleanly after that many frames
// Inputs name the frame that delivers them; frames lines cover the frames in order.
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace numerge::platform {

struct ReplayHeader {
    std::string version;
    uint32_t seed = 0;
    std::string language;  // empty: the device's
    std::string ads = "fill";
    std::optional<std::string> save;  // the save file's bytes at the start
};

// A replay that cannot be played: its message says why (and where).
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes every frame the engine runs from now on. Throws ReplayError when the file cannot be made.
class ReplayRecorder {
public:
    ReplayRecorder(const std::string& path, const ReplayHeader& header);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Writes the end line and stops recording (the destructor does it too).
    void Finish();
    uint64_t Frames() const { return m_frames; }

private:
    void OnFrame(const FrameInputs& f);
    void FlushRun();
    void Write(const std::string& line);

    std::ofstream m_out;
    std::string m_path;
    bool m_finished = false;
    uint64_t m_frames = 0;
    int64_t m_runDelta = -1;
    uint64_t m_runLength = 0;
    uint64_t m_sinceFlush = 0;
    bool m_suspended = false;
    Vec2 m_screen{-1, -1};
};

// A replay read whole and checked before anything is played.
class ReplayPlayer {
public:
    // Reads and checks the file; throws ReplayError naming the file and what is wrong. A last line
    // without its line end (cut off mid-write) is left out.
    static std::unique_ptr<ReplayPlayer> Load(const std::string& path);

    const ReplayHeader& Header() const { return m_header; }
    // Runs the next recorded frame with its inputs, its suspension and screen size; false when none
    // is left.
    bool Step();
    bool AtEnd() const { return m_next >= m_frames.size(); }
    uint64_t FramesPlayed() const { return m_next; }
    uint64_t FrameCount() const { return m_frames.size(); }
    // The file has its end line (the run was closed, not cut short).
    bool Complete() const { return m_complete; }

private:
    struct Frame {
        int64_t delta = 0;
        std::optional<bool> suspended;
        std::optional<Vec2> screen;
        std::vector<InputEvent> inputs;
    };
    ReplayHeader m_header;
    std::vector<Frame> m_frames;
    size_t m_next = 0;
    bool m_complete = false;
    bool m_suspended = false;
    std::optional<Vec2> m_screen;
};

}  // namespace numerge::platform
