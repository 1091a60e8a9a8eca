// One frame of the platform layer with a board's worth of animated cells, the cost of building the
// merge-shaped sequence the play screen makes on every merge, and reading the game's JSON files (every
// layout and dictionary).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Tween.h"
#include "platform/services/Log.h"

namespace {

using namespace numerge::platform;

// Each tween lasts 0.1 s, so a batch is spent after about six frames of 16,667 µs, and the next
// batch is started with the clock paused.
void BM_FrameWith49Tweens(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine::Reset();
    Node scene("scene");
    std::vector<Node*> cells;
    for (int i = 0; i < 49; ++i) cells.push_back(scene.CreateChild("cell"));
    int flip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (TweenEngine::ActiveCount() == 0) {
            // Alternates the target between 0.8 and 1.0; a repeated target would leave the scales
            // with nothing to change.
            flip ^= 1;
            for (Node* c : cells) DoScale(c, flip ? 0.8f : 1.0f, 0.1f)->SetEase(Ease::Linear);
        }
        state.ResumeTiming();
        Engine::RunFrame(16'667);
    }
    // The loop can stop in the middle of a batch, and the tweens were made on nodes that go away
    // with the scene on return.
    TweenEngine::KillAll();
}
BENCHMARK(BM_FrameWith49Tweens);

// One iteration is a whole sequence, from building it to the frame on which it stops being active,
// so the time includes running those frames.
void BM_MergeSequenceBuildAndPlay(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine::Reset();
    Node scene("scene");
    std::vector<Node*> cells;
    for (int i = 0; i < 12; ++i) cells.push_back(scene.CreateChild("cell"));
    for (auto _ : state) {
        SequencePtr s = NewSequence();
        // Takes the cells in pairs: with 12 cells k runs 0, 2, ... 10, giving six pairs, and the k
        // + 1 bound keeps the partner index in range.
        for (size_t k = 0; k + 1 < cells.size(); k += 2) {
            s->Prepend(DoMove(cells[k], {10, 10}, 0.3f));
            s->Insert(0, DoMove(cells[k + 1], {10, 10}, 0.3f));
        }
        s->AppendCallback([] {})->AppendInterval(0.2f)->AppendCallback([] {})->AppendInterval(0.1f);
        s->PrependInterval(0.1f)->SetEase(Ease::Linear);
        while (s->IsActive()) Engine::RunFrame(16'667);
    }
}
BENCHMARK(BM_MergeSequenceBuildAndPlay);

// Every layout and dictionary the game ships, as text.
const std::vector<std::string>& GameJsonFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        const std::filesystem::path root = std::filesystem::path(NUMERGE_SOURCE_ASSETS_DIR) / "Pellago";
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (e.path().extension() != ".json") continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            out.push_back(text.str());
        }
        return out;
    }();
    return files;
}

// Counts the events, as the game's own handlers take them.
struct CountingSax : nlohmann::json_sax<nlohmann::json> {
    size_t events = 0;
    bool null() override { return ++events; }
    bool boolean(bool) override { return ++events; }
    bool number_integer(number_integer_t) override { return ++events; }
    bool number_unsigned(number_unsigned_t) override { return ++events; }
    bool number_float(number_float_t, const string_t&) override { return ++events; }
    bool string(string_t&) override { return ++events; }
    bool binary(binary_t&) override { return ++events; }
    bool start_object(std::size_t) override { return ++events; }
    bool key(string_t&) override { return ++events; }
    bool end_object() override { return ++events; }
    bool start_array(std::size_t) override { return ++events; }
    bool end_array() override { return ++events; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

// Reading every layout and dictionary the game ships with the JSON parser, as the game reads them
// (a quick reader of plain JSON in front of it saved about 0.05 ms of a 2.4 ms start and was dropped).
void BM_ReadGameJson(benchmark::State& state) {
    const auto& files = GameJsonFiles();
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& text : files) {
            CountingSax sax;
            nlohmann::json::sax_parse(text, &sax);
            benchmark::DoNotOptimize(sax.events);
            bytes += text.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_ReadGameJson);

}  // namespace
