// Reading a long replay: a 100 MB file (some five million frames, a tap in each, digests every 300
// frames) checked and played through on the bare engine. The replay is read as a stream, so the
// memory it costs stays small whatever its length: the "peak_MB" counter is the process's peak
// resident memory after the run (the file is written before, in small pieces), "growth_MB" what
// playing it added.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Replay.h"
#include "platform/services/Log.h"

namespace {

using namespace numerge;

constexpr size_t kReplayBytes = 100u << 20;

std::string Hex64(uint64_t v) {
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = "0123456789ABCDEF"[v & 15];
    return out;
}

// The peak resident memory of this process so far, in MB (VmHWM).
double PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Writes a replay of at least `bytes` bytes as the recorder would (with a game whose state never
// changes): returns the number of frames.
uint64_t WriteLongReplay(const std::string& path, size_t bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    uint64_t lines = 0xcbf29ce484222325ULL;
    size_t written = 0;
    auto line = [&](const std::string& text) {
        lines = platform::ReplayDigest("\n", platform::ReplayDigest(text, lines));
        out << text << '\n';
        written += text.size() + 1;
    };
    const std::string state = Hex64(platform::ReplayDigest(""));
    line("numerge-replay 3");
    line(std::string("version ") + NUMERGE_VERSION);
    line("seed 7");
    line("language English");
    line("ads fill");
    line("adsShown 1");
    line("save -");
    line("begin");
    line("screen 1 1080 1920");
    uint64_t frame = 0;
    while (written < bytes) {
        ++frame;
        line("tap " + std::to_string(frame) + " " + std::to_string(100 + frame % 800) + " 1200");
        line(frame == 1 ? "d 16667" : "f");
        if (frame % platform::kDigestEvery == 0)
            line("digest " + std::to_string(frame) + " " + state + " " + Hex64(lines));
    }
    if (frame % platform::kDigestEvery != 0)
        line("digest " + std::to_string(frame) + " " + state + " " + Hex64(lines));
    line("end " + std::to_string(frame));
    return frame;
}

void BM_ReplayOf100MbPlaysInLittleMemory(benchmark::State& state) {
    platform::Log::SetConsoleEnabled(false);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("numerge-bench-replay-" + std::to_string(::getpid()) + ".replay"))
                                 .string();
    const uint64_t frames = WriteLongReplay(path, kReplayBytes);
    const double before = PeakResidentMb();
    for (auto _ : state) {
        platform::Engine::Reset();
        auto player = platform::ReplayPlayer::Load(path, [] { return std::string(); });
        uint64_t played = 0;
        while (player->Step()) ++played;
        if (played != frames || !player->Complete()) state.SkipWithError("the replay did not play through");
        benchmark::DoNotOptimize(played);
    }
    const double after = PeakResidentMb();
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    state.counters["peak_MB"] = after;
    state.counters["growth_MB"] = after - before;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReplayOf100MbPlaysInLittleMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
