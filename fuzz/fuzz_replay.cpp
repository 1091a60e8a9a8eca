// The replay reader (platform::ReplayPlayer) over any file: it is either refused with a ReplayError
// or loaded, and a replay that loads plays every frame it counted through to its end, on the bare
// engine. The digests in the input are first written again to match its lines (and a game whose
// state never changes), so that the fuzzer reaches the frames behind them; the input as it stands
// is read too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/engine/Replay.h"

namespace {

using namespace numerge;
using fuzz::Finding;

std::string Hex64(uint64_t v) {
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = "0123456789ABCDEF"[v & 15];
    return out;
}

// The input with every "digest FRAME ..." line made to hold the digests the recorder would write.
std::string Resigned(const std::string& text) {
    const std::string emptyState = Hex64(platform::ReplayDigest(""));
    std::string out;
    uint64_t lines = platform::ReplayDigest("", 0xcbf29ce484222325ULL);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool whole = end != std::string::npos;
        if (!whole) end = text.size();
        std::string line = text.substr(start, end - start);
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        if (line.rfind("digest ", 0) == 0) {
            const size_t space = line.find(' ', 7);
            if (space != std::string::npos)
                line = line.substr(0, space) + " " + emptyState + " " + Hex64(lines);
        }
        lines = platform::ReplayDigest("\n", platform::ReplayDigest(line, lines));
        out += line + (cr ? "\r" : "") + (whole ? "\n" : "");
        start = end + 1;
    }
    return out;
}

// `resigned`: the digests match, so the replay must play through once it loads.
void Play(const std::string& bytes, bool resigned) {
    platform::Engine::Reset();
    const std::string path = fuzz::PreferenceFolder() + "/input.replay";
    fuzz::WriteFile(path, bytes);
    std::unique_ptr<platform::ReplayPlayer> player;
    try {
        player = platform::ReplayPlayer::Load(path, [] { return std::string(); });
    } catch (const platform::ReplayError&) {
        return;
    }
    uint64_t steps = 0;
    try {
        while (player->Step()) ++steps;
    } catch (const platform::ReplayError&) {
        // The file did not change and the state cannot differ from the one its digests were made of.
        if (resigned) Finding();
        return;
    }
    if (steps != player->FrameCount() || !player->AtEnd()) Finding();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshProcess();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Play(text, false);
    Play(Resigned(text), true);
    return 0;
}
