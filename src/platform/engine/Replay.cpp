#include "platform/engine/Replay.h"

#include <sstream>

#include "platform/services/Hex.h"
#include "platform/services/NumberText.h"

namespace numerge::platform {

namespace {

// Format 2: seeds deal the game's numbers by the game's own mapping of the random engine's output;
// a format 1 replay was dealt by the C++ library's and would play out another game.
constexpr int kFormat = 2;
constexpr const char* kMagicWord = "numerge-replay";
// The last of the keys (a replay names keys by their number, which only one version of the game reads).
constexpr Key kLastKey = Key::Menu;

std::string Num(float v) {
    return ShortestText(v);
}

template <class T>
bool Parse(const std::string& text, T& out) {
    return ParseNumber(text, out);
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

ReplayRecorder::ReplayRecorder(const std::string& path, const ReplayHeader& header) : m_path(path) {
    m_out.open(path, std::ios::binary | std::ios::trunc);
    if (!m_out) throw ReplayError("cannot write the replay '" + path + "'");
    Write(std::string(kMagicWord) + " " + std::to_string(kFormat));
    Write("version " + header.version);
    Write("seed " + std::to_string(header.seed));
    Write("language " + (header.language.empty() ? std::string("-") : header.language));
    Write("ads " + header.ads);
    Write("save " + (header.save ? (header.save->empty() ? std::string("=") : ToHex(*header.save)) : "-"));
    Write("begin");
    Engine::SetFrameObserver([this](const FrameInputs& f) { OnFrame(f); });
}

ReplayRecorder::~ReplayRecorder() {
    Finish();
}

void ReplayRecorder::Finish() {
    if (m_finished) return;
    m_finished = true;
    Engine::SetFrameObserver(nullptr);
    Write("end " + std::to_string(m_frames));
}

void ReplayRecorder::Write(const std::string& line) {
    if (!m_out) return;
    m_out << line << '\n';
    m_out.flush();  // a crash keeps every line written so far
}

void ReplayRecorder::OnFrame(const FrameInputs& f) {
    ++m_frames;
    const std::string frame = std::to_string(m_frames);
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
    if (f.realDelta != m_runDelta) {
        m_runDelta = f.realDelta;
        Write("d " + std::to_string(f.realDelta));
    } else {
        Write("f");
    }
}

std::unique_ptr<ReplayPlayer> ReplayPlayer::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ReplayError("cannot read the replay '" + path + "'");
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // A last line without its end was being written when the run stopped: it is not part of it.
    if (const size_t cut = text.rfind('\n'); cut == std::string::npos)
        text.clear();
    else
        text.resize(cut + 1);

    auto player = std::unique_ptr<ReplayPlayer>(new ReplayPlayer());
    ReplayHeader& h = player->m_header;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto damaged = [&](const std::string& why) {
        return ReplayError("the replay '" + path + "' is damaged: line " + std::to_string(number) + ": " +
                           why);
    };
    auto next = [&]() -> bool {
        if (!std::getline(lines, line)) return false;
        ++number;
        return true;
    };

    const std::vector<std::string> magic = next() ? Words(line) : std::vector<std::string>{};
    int format = 0;
    if (magic.size() != 2 || magic[0] != kMagicWord || !Parse(magic[1], format))
        throw ReplayError("'" + path + "' is not a Numerge replay");
    if (format != kFormat)
        throw ReplayError(
            "the replay '" + path + "' is of format " + magic[1] +
            (format < kFormat ? ", recorded before seeds dealt the numbers they deal now" : "") +
            "; this game plays replays of format " + std::to_string(kFormat) + " only");
    const char* const keys[] = {"version", "seed", "language", "ads", "save", "begin"};
    for (const char* key : keys) {
        if (!next()) throw ReplayError("the replay '" + path + "' ends before its first frame");
        const std::vector<std::string> w = Words(line);
        if (w.empty() || w[0] != key || w.size() != (std::string(key) == "begin" ? 1u : 2u))
            throw damaged("expected '" + std::string(key) + "', got '" + line + "'");
        const std::string k = key;
        if (k == "version") {
            h.version = w[1];
            if (h.version != NUMERGE_VERSION)
                throw ReplayError("the replay '" + path + "' was recorded by version " + h.version +
                                  " of the game; this is version " + NUMERGE_VERSION + " and cannot play it");
        } else if (k == "seed") {
            if (!Parse(w[1], h.seed)) throw damaged("the seed '" + w[1] + "' is not a number");
        } else if (k == "language") {
            h.language = w[1] == "-" ? "" : w[1];
        } else if (k == "ads") {
            h.ads = w[1];
        } else if (k == "save") {
            if (w[1] == "=") {
                h.save = std::string();
            } else if (w[1] != "-") {
                h.save = FromHex(w[1]);
                if (!h.save) throw damaged("the save is not hexadecimal text");
            }
        }
    }

    Frame pending;
    bool hasDelta = false;
    int64_t delta = 0;
    auto frameArg = [&](const std::vector<std::string>& w) {
        uint64_t f = 0;
        if (w.size() < 2 || !Parse(w[1], f)) throw damaged("no frame number in '" + line + "'");
        if (f != player->m_frames.size() + 1)
            throw damaged("frame " + w[1] + " is out of order (the next frame is " +
                          std::to_string(player->m_frames.size() + 1) + ")");
    };
    auto want = [&](const std::vector<std::string>& w, size_t n) {
        if (w.size() != n) throw damaged("'" + line + "' is not a whole record");
    };
    while (next()) {
        if (player->m_complete) throw damaged("a record after the end");
        const std::vector<std::string> w = Words(line);
        if (w.empty()) throw damaged("an empty line");
        const std::string& kind = w[0];
        if (kind == "f" || kind == "d") {
            if (kind == "d") {
                want(w, 2);
                if (!Parse(w[1], delta) || delta < 0) throw damaged("'" + w[1] + "' is not a frame time");
                hasDelta = true;
            } else {
                want(w, 1);
                if (!hasDelta) throw damaged("a frame before any frame time");
            }
            pending.delta = delta;
            player->m_frames.push_back(std::move(pending));
            pending = Frame{};
        } else if (kind == "tap") {
            want(w, 4);
            frameArg(w);
            InputEvent e{InputEvent::Tap, {}, Key::Other, false, {}};
            if (!Parse(w[2], e.point.x) || !Parse(w[3], e.point.y)) throw damaged("a tap needs X and Y");
            pending.inputs.push_back(e);
        } else if (kind == "key") {
            want(w, 5);
            frameArg(w);
            int k = -1;
            if (!Parse(w[2], k) || k < 0 || k > static_cast<int>(kLastKey)) throw damaged("no such key");
            if ((w[3] != "0" && w[3] != "1") || (w[4] != "0" && w[4] != "1"))
                throw damaged("a key's Ctrl and Shift are 0 or 1");
            pending.inputs.push_back(InputEvent{
                InputEvent::KeyPress, {}, static_cast<Key>(k), false, KeyMods{w[3] == "1", w[4] == "1"}});
        } else if (kind == "focus" || kind == "suspend") {
            want(w, 3);
            frameArg(w);
            if (w[2] != "0" && w[2] != "1") throw damaged("'" + w[2] + "' is neither 0 nor 1");
            if (kind == "focus")
                pending.inputs.push_back(
                    InputEvent{InputEvent::FocusChange, {}, Key::Other, w[2] == "1", {}});
            else
                pending.suspended = w[2] == "1";
        } else if (kind == "screen") {
            want(w, 4);
            frameArg(w);
            Vec2 size;
            if (!Parse(w[2], size.x) || !Parse(w[3], size.y) || !(size.x > 0) || !(size.y > 0))
                throw damaged("a screen size needs a width and a height");
            pending.screen = size;
        } else if (kind == "end") {
            want(w, 2);
            uint64_t f = 0;
            if (!Parse(w[1], f) || f != player->m_frames.size())
                throw damaged("the end names frame " + w[1] + " after " +
                              std::to_string(player->m_frames.size()) + " frames");
            player->m_complete = true;
        } else {
            throw damaged("unknown record '" + kind + "'");
        }
    }
    return player;
}

bool ReplayPlayer::Step() {
    if (AtEnd()) return false;
    const Frame& f = m_frames[m_next++];
    // The recorded run's suspension and screen hold, whatever the window around the replay does.
    Engine::DiscardInput();
    if (f.suspended) m_suspended = *f.suspended;
    if (f.screen) m_screen = f.screen;
    Engine::SetSuspended(m_suspended);
    if (m_screen) Engine::SetScreenSize(*m_screen);
    for (const InputEvent& e : f.inputs) Engine::PostInput(e);
    Engine::RunFrame(f.delta);
    return true;
}

}  // namespace numerge::platform
