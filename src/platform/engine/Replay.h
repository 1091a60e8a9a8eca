#pragma once
// Replays: a run written down frame by frame as it is played, and played back exactly.
//
// The file is text, one record a line, each line flushed as soon as it is written (so a run that
// crashes keeps everything up to its last input); a line may end in CR LF:
//   numerge-replay 3              the format (another is refused)
//   version 0.1.0                 the game that recorded it (another version is refused)
//   seed 12345                    the random source's seed
//   language French               the language the game showed
//   ads fill                      how the simulated ad network answered
//   adsShown 1                    whether the player had advertising shown (0 or 1)
//   set KEY VALUE                 a setting of the command line that changes play (none or more,
//                                 by key; never a cipher key)
//   save 3A9F...                  the save file the run started from, hex ("-": none, "=": empty)
//   begin
//   d DELTA / f                   one frame of DELTA real microseconds / of the last DELTA
//   suspend FRAME 0|1             from that frame on the application is (not) suspended
//   screen FRAME W H              the screen size from that frame on (whole pixels)
//   tap FRAME X Y                 a tap at a point of the design screen
//   key FRAME K C S               a key press: the key's number, Ctrl and Shift held (0 or 1)
//   focus FRAME 0|1               the application lost or gained focus
//   digest FRAME STATE LINES      after that frame: the digest of the game's state, and the digest of
//                                 every line before this one (16 hex digits each); one every
//                                 kDigestEvery frames and one before the end
//   end FRAME                     the run ended cleanly after that many frames
// Inputs name the frame that delivers them; frame lines cover the frames in order.
//
// Played back, a replay is read as a stream (the whole of it is checked once before the first frame
// runs, then read again as it plays), so its length costs no memory. A digest that does not match
// stops the play: the game went another way than the recorded one, or the file was edited.
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"

namespace numerge::platform {

struct ReplayHeader {
    std::string version;
    uint32_t seed = 0;
    std::string language;  // the language's name
    std::string ads = "fill";
    bool adsShown = true;
    std::vector<std::pair<std::string, std::string>> settings;  // by key
    std::optional<std::string> save;                            // the save file's bytes at the start
};

// The game's state as text, taken between frames; its digest is written into the replay.
using ReplayStateSource = std::function<std::string()>;

// The longest real time one recorded frame may cover (a frame after the window slept covers the
// whole sleep; a week is more than any), and the longest real time a whole replay may cover (some
// two thousand years: far from where the engine's clocks, scaled, would leave their range).
constexpr int64_t kMaxReplayFrameMicros = 7LL * 24 * 3600 * 1000000;
constexpr int64_t kMaxReplayMicros = 1LL << 56;
// Taps lie on the design screen, portrait or landscape.
constexpr float kMaxReplayTapCoordinate = 1920;
constexpr int kMaxReplayScreenSide = 1 << 16;
constexpr uint64_t kDigestEvery = 300;

// The 64-bit FNV-1a digest of the bytes, continued from `digest`.
uint64_t ReplayDigest(std::string_view bytes, uint64_t digest = 0xcbf29ce484222325ULL);

// A replay that cannot be played: its message says why (and where).
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes every frame the engine runs from now on. Throws ReplayError when the file cannot be made.
class ReplayRecorder {
public:
    ReplayRecorder(const std::string& path, const ReplayHeader& header, ReplayStateSource state);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Writes the last digest and the end line and stops recording (the destructor does it too).
    void Finish();
    uint64_t Frames() const { return m_frames; }
    // The first failed write, if any ("" while every line was written); recording stops there.
    const std::string& Failure() const { return m_failure; }

private:
    void OnFrame(const FrameInputs& f);
    void WriteDigest(uint64_t frame);
    void Write(const std::string& line);

    std::ofstream m_out;
    std::string m_path;
    ReplayStateSource m_state;
    std::string m_failure;
    bool m_finished = false;
    uint64_t m_frames = 0;
    uint64_t m_lines = 0xcbf29ce484222325ULL;
    int64_t m_runDelta = -1;
    bool m_suspended = false;
    Vec2 m_screen{-1, -1};
};

// A replay checked whole before anything is played, then played frame by frame from the file.
class ReplayPlayer {
public:
    // Reads and checks the file; throws ReplayError naming the file, the line and what is wrong. A
    // last line without its line end (cut off mid-write) is left out. `state` gives the game's state
    // for the digests.
    // `isLanguage` tells the language names of the game (nothing: any name is taken).
    static std::unique_ptr<ReplayPlayer> Load(const std::string& path, ReplayStateSource state,
                                              std::function<bool(const std::string&)> isLanguage = nullptr);
    ~ReplayPlayer();

    const ReplayHeader& Header() const { return m_header; }
    // Runs the next recorded frame with its inputs, its suspension and screen size; false when none
    // is left. Throws ReplayError when the game's state after a frame differs from the recorded one,
    // naming the frame (and when the file changed since it was checked).
    bool Step();
    bool AtEnd() const { return m_played >= m_frameCount; }
    uint64_t FramesPlayed() const { return m_played; }
    uint64_t FrameCount() const { return m_frameCount; }
    // The file has its end line (the run was closed, not cut short).
    bool Complete() const { return m_complete; }

    struct Reader;

private:
    ReplayPlayer() = default;
    ReplayHeader m_header;
    ReplayStateSource m_state;
    std::unique_ptr<Reader> m_reader;
    uint64_t m_frameCount = 0;
    uint64_t m_played = 0;
    uint64_t m_lastMatched = 0;
    bool m_complete = false;
    bool m_suspended = false;
    std::optional<Vec2> m_screen;
};

}  // namespace numerge::platform
