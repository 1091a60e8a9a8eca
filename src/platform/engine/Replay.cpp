/*
 * Records a run as a text file of frame times and inputs, and plays such a file back through the
 * engine. The recorder is called by the engine's frame observer and writes a header, then the
 * records of each frame, closed by an "f" or "d" line. Digest lines carry two hashes: one of the
 * game's state and one of the lines written before them. The player reads the file once to check
 * it whole and a second time to play it, comparing the state at each digest, so an edited file and
 * a game that plays out differently raise different errors.
 */
#include "platform/engine/Replay.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/services/Config.h"
#include "platform/services/Hex.h"
#include "platform/services/NumberText.h"

namespace numerge::platform {

namespace {

// Format 3: the header carries every setting that changes play and the records carry digests of
// the game's state. Format 2 replays lack them; format 1 ones were dealt by the C++ library's
// mapping of the random engine's output, not the game's own, and would play out another game.
constexpr int kFormat = 3;
constexpr const char* kMagicWord = "numerge-replay";
// The last of the keys (a replay names keys by their number, which only one version of the game reads).
constexpr Key kLastKey = Key::PropNext;
// The longest line a replay may hold: the header's save, hex, is the longest there is.
constexpr size_t kMaxLine = 16u << 20;
// The reader's line digest starts here. Recorder and reader must begin from the same value, or no
// line digest would match.
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ULL;

std::string Num(float v) {
    return ShortestText(v);
}

// Fills the digits from the last to the first and keeps leading zeros, so 255 becomes
// "00000000000000FF". ParseHex64 accepts no other length than these 16 digits.
std::string Hex64(uint64_t v) {
    char buf[17];
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = 15; i >= 0; --i, v >>= 4) buf[i] = kDigits[v & 15];
    buf[16] = '\0';
    return buf;
}

template <class T>
bool Parse(const std::string& text, T& out) {
    return ParseNumber(text, out);
}

// Each digit shifts the earlier ones up by 4 bits, so 16 digits fill the 64 bits exactly and
// cannot overflow. On failure `out` may hold a partial value.
bool ParseHex64(const std::string& text, uint64_t& out) {
    if (text.size() != 16) return false;
    out = 0;
    for (char c : text) {
        const int d = HexDigitValue(c);
        if (d < 0) return false;
        out = out << 4 | static_cast<uint64_t>(d);
    }
    return true;
}

// Runs of spaces count as one separator, and a line that is empty or all spaces gives no words, so
// callers test for that before they look at the first one.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool IsAdsAnswer(const std::string& v) {
    return v == "fill" || v == "nofill" || v == "unverified";
}

// Settings that are carried by lines of their own, or whose effect the header carries instead of
// their value (the cipher keys: the save is carried as the game read it).
bool CarriedOtherwise(const std::string& key) {
    return key == "ads.mode" || key == "ads.shown" || key == "des.key" || key == "xxtea.key";
}

}  // namespace

// FNV-1a over the bytes. Passing an earlier result as `digest` continues it, so hashing "a" and
// then "b" from that result equals hashing "ab"; this is how lines are chained. The bytes are
// taken as unsigned so that values above 127 give the same result on each platform. Changing any
// step here makes recorded replays unreadable.
uint64_t ReplayDigest(std::string_view bytes, uint64_t digest) {
    for (unsigned char c : bytes) {
        digest ^= c;
        digest *= 0x100000001b3ULL;
    }
    return digest;
}

// ---------------------------------------------------------------------------------------------
// Recording

ReplayRecorder::ReplayRecorder(const std::string& path, const ReplayHeader& header, ReplayStateSource state)
    : m_path(path), m_state(std::move(state)) {
    // Checked before the file is opened, so a refused setting leaves an existing replay untouched.
    // A value may hold spaces but a key may not, because the reader ends the key at the first
    // space.
    for (const auto& [key, value] : header.settings)
        if (value.find_first_of("\r\n") != std::string::npos ||
            key.find_first_of(" \r\n") != std::string::npos)
            throw ReplayError("cannot record the setting " + key + ": its value holds a line break");
    m_out.open(path, std::ios::binary | std::ios::trunc);
    if (!m_out) throw ReplayError("cannot write the replay '" + path + "'");
    Write(std::string(kMagicWord) + " " + std::to_string(kFormat));
    Write("version " + header.version);
    Write("seed " + std::to_string(header.seed));
    Write("language " + header.language);
    Write("ads " + header.ads);
    Write(std::string("adsShown ") + (header.adsShown ? "1" : "0"));
    // Written in the order given; the reader demands strictly rising keys, so the header's
    // settings must already be sorted and free of duplicates.
    for (const auto& [key, value] : header.settings) Write("set " + key + " " + value);
    // "-" means no save and "=" an empty one. The hex of an empty save would leave the line
    // without a second word, which the reader refuses.
    Write("save " + (header.save ? (header.save->empty() ? std::string("=") : ToHex(*header.save)) : "-"));
    Write("begin");
    // Write notes a failure instead of throwing, so it is raised here, before the observer is set.
    // The destructor does not run after a throwing constructor, and an observer set earlier would
    // keep a dangling `this`.
    if (!m_failure.empty()) throw ReplayError(m_failure);
    Engine::SetFrameObserver([this](const FrameInputs& f) { OnFrame(f); });
}

ReplayRecorder::~ReplayRecorder() {
    Finish();
}

// Runs once, whether called directly or by the destructor. It still asks the state source for a
// last digest, so whatever that source reads must be alive at this point.
void ReplayRecorder::Finish() {
    if (m_finished) return;
    m_finished = true;
    Engine::SetFrameObserver(nullptr);
    // No digest of this frame exists yet, even when its number is a multiple of kDigestEvery,
    // because OnFrame writes that one when the next frame starts. The reader demands a digest of
    // the last frame before the end line.
    WriteDigest(m_frames);
    Write("end " + std::to_string(m_frames));
}

// m_lines is read before Write adds this line to it, so the digest covers the lines before its
// own. The reader compares at the same point.
void ReplayRecorder::WriteDigest(uint64_t frame) {
    const uint64_t state = ReplayDigest(m_state ? m_state() : std::string());
    Write("digest " + std::to_string(frame) + " " + Hex64(state) + " " + Hex64(m_lines));
}

// The first failure is kept and later lines are dropped, so the file has no gap in the middle.
// Nothing is thrown, since Finish calls this from the destructor, where an exception would end the
// program.
void ReplayRecorder::Write(const std::string& line) {
    if (!m_failure.empty()) return;
    m_lines = ReplayDigest("\n", ReplayDigest(line, m_lines));
    m_out << line << '\n';
    m_out.flush();  // a crash keeps every line written so far
    if (!m_out) m_failure = "cannot write the replay '" + m_path + "' (the disk may be full)";
}

void ReplayRecorder::OnFrame(const FrameInputs& f) {
    // The state after the previous frame: nothing of the game has run in this one yet.
    if (m_frames > 0 && m_frames % kDigestEvery == 0) WriteDigest(m_frames);
    // Frames count from 1. The digest above is thus written by the call for frame kDigestEvery + 1
    // and names frame kDigestEvery.
    ++m_frames;
    const std::string frame = std::to_string(m_frames);
    // Suspension and screen size are written when they change; the player holds the last value in
    // between.
    if (f.suspended != m_suspended) {
        m_suspended = f.suspended;
        Write("suspend " + frame + (f.suspended ? " 1" : " 0"));
    }
    if (f.screen.x != m_screen.x || f.screen.y != m_screen.y) {
        m_screen = f.screen;
        Write("screen " + frame + " " + Num(f.screen.x) + " " + Num(f.screen.y));
    }
    if (f.inputs)
        for (const InputEvent& e : *f.inputs) {
            switch (e.kind) {
                case InputEvent::Tap:
                    Write("tap " + frame + " " + Num(e.point.x) + " " + Num(e.point.y));
                    break;
                case InputEvent::KeyPress:
                    Write("key " + frame + " " + std::to_string(static_cast<int>(e.key)) +
                          (e.mods.ctrl ? " 1" : " 0") + (e.mods.shift ? " 1" : " 0"));
                    break;
                case InputEvent::FocusChange:
                    Write("focus " + frame + (e.focus ? " 1" : " 0"));
                    break;
            }
        }
    // This line closes the frame, so it comes after the frame's other records. After a frame of
    // 16667 microseconds, another of 16667 writes "f" and one of 16700 writes "d 16700".
    if (f.realDelta != m_runDelta) {
        m_runDelta = f.realDelta;
        Write("d " + std::to_string(f.realDelta));
    } else {
        Write("f");
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

// One frame as the file gives it.
struct ReplayFrame {
    int64_t delta = 0;
    // Empty when the frame has no such record, which tells "unchanged" from an explicit value.
    std::optional<bool> suspended;
    std::optional<Vec2> screen;
    std::vector<InputEvent> inputs;
};

// Reads a replay line by line through a small buffer, checking every record. The same reader checks
// the whole file at load and then plays it.
struct ReplayPlayer::Reader {
    using DigestCheck = std::function<void(uint64_t frame, uint64_t state, uint64_t lines, int line)>;

    explicit Reader(std::string p) : path(std::move(p)) {
        in.open(path, std::ios::binary);
        if (!in) throw ReplayError("cannot read the replay '" + path + "'");
    }

    // Builds the error and leaves the throw to the caller. The line number is right because
    // NextLine counts a line before its content is checked.
    ReplayError Damaged(const std::string& why) const {
        return ReplayError("the replay '" + path + "' is damaged: line " + std::to_string(number) + ": " +
                           why);
    }

    // The next whole line, without its line end (CR LF or LF); false at the end of the file or at a
    // last line without its end, which was being written when the run stopped.
    bool NextLine() {
        if (atEnd) return false;
        // The previous line is added on the next call, not when it is read. While a digest record
        // is being handled, lineDigest therefore covers the lines before it, just as the
        // recorder's did.
        if (haveLine) lineDigest = ReplayDigest("\n", ReplayDigest(line, lineDigest));
        haveLine = false;
        line.clear();
        for (;;) {
            if (pos == filled) {
                in.read(buffer, sizeof buffer);
                filled = static_cast<size_t>(in.gcount());
                pos = 0;
                if (filled == 0) {
                    if (in.bad()) throw ReplayError("cannot read the replay '" + path + "'");
                    atEnd = true;
                    // Whatever was gathered of a line without its end is dropped, so a run that
                    // was cut off ends at its last whole line.
                    line.clear();
                    return false;
                }
            }
            const char* start = buffer + pos;
            const void* nl = std::memchr(start, '\n', filled - pos);
            const size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : filled - pos;
            if (line.size() + take > kMaxLine) {
                ++number;
                throw Damaged("a line longer than " + std::to_string(kMaxLine) + " bytes");
            }
            line.append(start, take);
            pos += take;
            if (nl) {
                ++pos;
                break;
            }
        }
        ++number;
        // Removed before the line is hashed, so a file whose line ends were turned into CR LF
        // still matches its digests.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        haveLine = true;
        return true;
    }

    void ReadHeader(ReplayHeader& h) {
        const std::vector<std::string> magic = NextLine() ? Words(line) : std::vector<std::string>{};
        int format = 0;
        if (magic.size() != 2 || magic[0] != kMagicWord || !Parse(magic[1], format))
            throw ReplayError("'" + path + "' is not a Numerge replay");
        if (format != kFormat)
            throw ReplayError("the replay '" + path + "' is of format " + magic[1] +
                              (format == 1   ? ", recorded before seeds dealt the numbers they deal now"
                               : format == 2 ? ", recorded before replays carried the digests of the game"
                                             : "") +
                              "; this game plays replays of format " + std::to_string(kFormat) + " only");
        auto next = [&](const char* key) {
            if (!NextLine()) throw ReplayError("the replay '" + path + "' ends before its first frame");
            std::vector<std::string> w = Words(line);
            if (w.empty() || w[0] != key)
                throw Damaged("expected '" + std::string(key) + "', got '" + line + "'");
            return w;
        };
        auto one = [&](const char* key) {
            std::vector<std::string> w = next(key);
            if (w.size() != 2) throw Damaged("expected '" + std::string(key) + " VALUE', got '" + line + "'");
            return w[1];
        };
        h.version = one("version");
        if (h.version != NUMERGE_VERSION)
            throw ReplayError("the replay '" + path + "' was recorded by version " + h.version +
                              " of the game; this is version " + NUMERGE_VERSION + " and cannot play it");
        const std::string seed = one("seed");
        if (!Parse(seed, h.seed)) throw Damaged("the seed '" + seed + "' is not a number");
        h.language = one("language");
        // The predicate is optional. Load gives it to the checking reader and not to the playing
        // one, which reads the same header again.
        if (isLanguage && !isLanguage(h.language))
            throw Damaged("'" + h.language + "' is not a language of the game");
        h.ads = one("ads");
        if (!IsAdsAnswer(h.ads))
            throw Damaged("'" + h.ads + "' is not an ad answer (fill, nofill or unverified)");
        const std::string shown = one("adsShown");
        if (shown != "0" && shown != "1") throw Damaged("adsShown is 0 or 1, not '" + shown + "'");
        h.adsShown = shown == "1";
        h.settings.clear();
        for (;;) {
            if (!NextLine()) throw ReplayError("the replay '" + path + "' ends before its first frame");
            if (line.rfind("set ", 0) != 0) break;
            // Split by hand because Words would lose the spaces inside a value: "set a.b 1  2"
            // gives the key a.b and the value "1  2". The search starts at 4, just past "set ",
            // and the value may be empty.
            const size_t space = line.find(' ', 4);
            const std::string key =
                line.substr(4, space == std::string::npos ? std::string::npos : space - 4);
            if (space == std::string::npos || key.empty())
                throw Damaged("expected 'set KEY VALUE', got '" + line + "'");
            if (!Config::IsKnownKey(key) || CarriedOtherwise(key))
                throw Damaged("'" + key + "' is not a setting a replay carries");
            // Strictly rising order lets one comparison with the previous key catch both a wrong
            // order and a duplicate.
            if (!h.settings.empty() && h.settings.back().first >= key)
                throw Damaged("the setting " + key + " is out of order or given twice");
            h.settings.emplace_back(key, line.substr(space + 1));
        }
        // The loop above stopped at a line that is not a setting; that line is already in `line`
        // and must be the save.
        std::vector<std::string> w = Words(line);
        if (w.empty() || w[0] != "save" || w.size() != 2)
            throw Damaged("expected 'save', got '" + line + "'");
        h.save.reset();
        if (w[1] == "=") {
            h.save = std::string();
        } else if (w[1] != "-") {
            h.save = FromHex(w[1]);
            if (!h.save) throw Damaged("the save is not hexadecimal text");
        }
        next("begin");
        if (Words(line).size() != 1) throw Damaged("expected 'begin', got '" + line + "'");
    }

    // Reads the records of the next frame into `frame`: true when a frame was read, false at the end
    // (the end line, or the end of the file). Digest lines go to `check`.
    bool NextFrame(ReplayFrame& frame, const DigestCheck& check) {
        // Gathers inputs and changes until an "f" or "d" line closes the frame. After an end
        // record the loop reads on, so that a further line is refused rather than ignored.
        frame = ReplayFrame{};
        while (NextLine()) {
            if (complete) throw Damaged("a record after the end");
            const std::vector<std::string> w = Words(line);
            if (w.empty()) throw Damaged("an empty line");
            const std::string& kind = w[0];
            if (kind == "f" || kind == "d") {
                if (kind == "d") {
                    Want(w, 2);
                    // Parsed into the member, not a local, because later "f" lines repeat this
                    // time.
                    if (!Parse(w[1], delta) || delta < 0 || delta > kMaxReplayFrameMicros)
                        throw Damaged("'" + w[1] + "' is not a frame time (0 to " +
                                      std::to_string(kMaxReplayFrameMicros) + " microseconds)");
                    hasDelta = true;
                } else {
                    Want(w, 1);
                    if (!hasDelta) throw Damaged("a frame before any frame time");
                }
                // Compared by subtraction before adding; `total` never passes the limit, so the
                // difference is not negative and the sum cannot overflow.
                if (delta > kMaxReplayMicros - total)
                    throw Damaged("the frames cover more real time than any run (" +
                                  std::to_string(kMaxReplayMicros) + " microseconds)");
                total += delta;
                // A digest is due once kDigestEvery frames have passed since the last one, and
                // must come before the next frame closes. Without this check, digest lines could
                // be deleted unnoticed until the end.
                if (frames - lastDigest >= kDigestEvery)
                    throw Damaged("no digest after frame " + std::to_string(lastDigest + kDigestEvery));
                ++frames;
                frame.delta = delta;
                return true;
            }
            if (kind == "tap") {
                Want(w, 4);
                FrameArg(w);
                InputEvent e{InputEvent::Tap, {}, Key::Other, false, {}};
                if (!Parse(w[2], e.point.x) || !Parse(w[3], e.point.y) || !OnScreen(e.point.x) ||
                    !OnScreen(e.point.y))
                    throw Damaged("a tap needs X and Y on the screen (0 to " + Num(kMaxReplayTapCoordinate) +
                                  "), not '" + w[2] + " " + w[3] + "'");
                frame.inputs.push_back(e);
            } else if (kind == "key") {
                Want(w, 5);
                FrameArg(w);
                int k = -1;
                if (!Parse(w[2], k) || k < 0 || k > static_cast<int>(kLastKey)) throw Damaged("no such key");
                if ((w[3] != "0" && w[3] != "1") || (w[4] != "0" && w[4] != "1"))
                    throw Damaged("a key's Ctrl and Shift are 0 or 1");
                frame.inputs.push_back(InputEvent{
                    InputEvent::KeyPress, {}, static_cast<Key>(k), false, KeyMods{w[3] == "1", w[4] == "1"}});
            } else if (kind == "focus" || kind == "suspend") {
                Want(w, 3);
                FrameArg(w);
                if (w[2] != "0" && w[2] != "1") throw Damaged("'" + w[2] + "' is neither 0 nor 1");
                if (kind == "focus")
                    frame.inputs.push_back(
                        InputEvent{InputEvent::FocusChange, {}, Key::Other, w[2] == "1", {}});
                else
                    frame.suspended = w[2] == "1";
            } else if (kind == "screen") {
                Want(w, 4);
                FrameArg(w);
                int width = 0, height = 0;
                if (!Parse(w[2], width) || !Parse(w[3], height) || width < 1 || height < 1 ||
                    width > kMaxReplayScreenSide || height > kMaxReplayScreenSide)
                    throw Damaged("a screen size is a width and a height of 1 to " +
                                  std::to_string(kMaxReplayScreenSide) + " pixels, not '" + w[2] + " " +
                                  w[3] + "'");
                frame.screen = Vec2{static_cast<float>(width), static_cast<float>(height)};
            } else if (kind == "digest") {
                Want(w, 4);
                uint64_t f = 0, state = 0, lines = 0;
                // A digest must name the frame just closed, and once only. lastDigest starts at 0,
                // so for frame 0 it cannot tell a first digest from a second; sawDigest does.
                if (!Parse(w[1], f) || f != frames || (f == lastDigest && f != 0) || (f == 0 && sawDigest))
                    throw Damaged("a digest of frame " + w[1] + " after " + std::to_string(frames) +
                                  " frames");
                if (!ParseHex64(w[2], state) || !ParseHex64(w[3], lines))
                    throw Damaged("a digest is two numbers of 16 hex digits");
                // The recorder writes a digest before anything of the next frame, and the player
                // takes the state at that moment.
                if (!frame.inputs.empty() || frame.suspended || frame.screen)
                    throw Damaged("a digest amid the records of a frame");
                lastDigest = f;
                sawDigest = true;
                if (check) check(f, state, lines, number);
            } else if (kind == "end") {
                Want(w, 2);
                uint64_t f = 0;
                if (!Parse(w[1], f) || f != frames)
                    throw Damaged("the end names frame " + w[1] + " after " + std::to_string(frames) +
                                  " frames");
                // sawDigest matters for a replay without frames, where lastDigest and frames are
                // both 0 from the start.
                if (!sawDigest || lastDigest != frames)
                    throw Damaged("no digest of the last frame before the end");
                if (!frame.inputs.empty() || frame.suspended || frame.screen)
                    throw Damaged("inputs for a frame that never comes");
                complete = true;
            } else {
                throw Damaged("unknown record '" + kind + "'");
            }
        }
        // Without an end record `complete` stays false. `frame` may then hold records of a frame
        // that was never closed, so callers must not use it after false.
        return false;
    }

    static bool OnScreen(float v) { return std::isfinite(v) && v >= 0 && v < kMaxReplayTapCoordinate; }
    void Want(const std::vector<std::string>& w, size_t n) const {
        if (w.size() != n) throw Damaged("'" + line + "' is not a whole record");
    }
    // Reads the second word, so Want has to check the word count first. With 4 frames closed, the
    // records of the coming frame must say 5.
    void FrameArg(const std::vector<std::string>& w) const {
        uint64_t f = 0;
        if (!Parse(w[1], f)) throw Damaged("no frame number in '" + line + "'");
        if (f != frames + 1)
            throw Damaged("frame " + w[1] + " is out of order (the next frame is " +
                          std::to_string(frames + 1) + ")");
    }

    std::string path;
    std::function<bool(const std::string&)> isLanguage;
    std::ifstream in;
    char buffer[1 << 16];
    // The unread bytes are those from pos up to filled; when the two meet, the buffer is read
    // anew.
    size_t pos = 0, filled = 0;
    bool atEnd = false;
    std::string line;
    // True while `line` holds a whole line that lineDigest does not cover yet.
    bool haveLine = false;
    int number = 0;
    // The digest of every line before the current one.
    uint64_t lineDigest = kFnvOffset;
    // Frames closed so far; the one being gathered is this plus 1.
    uint64_t frames = 0;
    uint64_t lastDigest = 0;
    bool sawDigest = false;
    bool hasDelta = false;
    int64_t delta = 0;
    int64_t total = 0;
    bool complete = false;
};

// Defined here because deleting the Reader needs its full type, which this source file alone
// provides.
ReplayPlayer::~ReplayPlayer() = default;

std::unique_ptr<ReplayPlayer> ReplayPlayer::Load(const std::string& path, ReplayStateSource state,
                                                 std::function<bool(const std::string&)> isLanguage) {
    auto player = std::unique_ptr<ReplayPlayer>(new ReplayPlayer());
    player->m_state = std::move(state);
    {
        // The whole file is checked before the first frame plays, the lines' digests with it (an
        // edited line is found here, before anything is played).
        auto check = std::make_unique<Reader>(path);
        check->isLanguage = isLanguage;
        check->ReadHeader(player->m_header);
        const Reader& r = *check;
        ReplayFrame frame;
        // The loop needs no body: NextFrame checks the records and the callback checks the line
        // digests. The state digest goes unused, since no game has run to compare it with.
        while (check->NextFrame(frame, [&r, &path](uint64_t f, uint64_t, uint64_t lines, int line) {
            if (lines != r.lineDigest)
                throw ReplayError("the replay '" + path + "' was changed after it was recorded: line " +
                                  std::to_string(line) + ": the lines up to frame " + std::to_string(f) +
                                  " do not match their digest");
        })) {
        }
        player->m_frameCount = check->frames;
        // False for a run that was cut off; the frames it did close are still counted and can be
        // played.
        player->m_complete = check->complete;
    }
    player->m_reader = std::make_unique<Reader>(path);
    ReplayHeader again;
    player->m_reader->ReadHeader(again);
    // The file was opened twice and may have been replaced in between. A change to another header
    // line shows at the next digest, because the line digest starts with the first line of the
    // file.
    if (again.seed != player->m_header.seed || again.save != player->m_header.save ||
        again.settings != player->m_header.settings)
        throw ReplayError("the replay '" + path + "' changed while it was read");
    return player;
}

bool ReplayPlayer::Step() {
    if (AtEnd()) return false;
    ReplayFrame f;
    // Called from NextFrame before the new frame runs, so m_state gives the state after the
    // previous frame, the same moment at which the recorder took it.
    auto check = [this](uint64_t frame, uint64_t state, uint64_t lines, int line) {
        // Compared first, so that a changed file is not reported as a game that diverged.
        if (lines != m_reader->lineDigest)
            throw ReplayError("the replay '" + m_reader->path + "' changed while it was played: line " +
                              std::to_string(line));
        const uint64_t now = ReplayDigest(m_state ? m_state() : std::string());
        if (now != state)
            throw ReplayError("the replay '" + m_reader->path + "' diverges from the game at frame " +
                              std::to_string(frame) + " (line " + std::to_string(line) +
                              "): the game's state there differs from the recorded one" +
                              (m_lastMatched ? "; it still matched at frame " + std::to_string(m_lastMatched)
                                             : std::string()));
        m_lastMatched = frame;
    };
    if (!m_reader->NextFrame(f, check))
        throw ReplayError("the replay '" + m_reader->path + "' changed while it was played: it ends early");
    ++m_played;
    // The recorded run's suspension and screen hold, whatever the window around the replay does.
    Engine::DiscardInput();
    if (f.suspended) m_suspended = *f.suspended;
    if (f.screen) m_screen = f.screen;
    Engine::SetSuspended(m_suspended);
    // Until the first screen record the engine keeps the size it has.
    if (m_screen) Engine::SetScreenSize(*m_screen);
    // Posted in file order before RunFrame, so the frame gets the inputs it had when recorded.
    for (const InputEvent& e : f.inputs) Engine::PostInput(e);
    Engine::RunFrame(f.delta);
    // The last digest describes the state after the last frame, so it can be compared only now.
    // The extra read runs that check and must find no further frame.
    if (AtEnd()) {
        // The digests after the last frame, and the end line.
        ReplayFrame rest;
        if (m_reader->NextFrame(rest, check))
            throw ReplayError("the replay '" + m_reader->path + "' changed while it was played: it grew");
    }
    return true;
}

}  // namespace numerge::platform
