// One frame of the platform layer with a board's worth of animated cells, and the cost of building
// the merge-shaped sequence the play screen makes on every merge.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Tween.h"
#include "platform/services/Log.h"

namespace {

using namespace numerge::platform;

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
            flip ^= 1;
            for (Node* c : cells) DoScale(c, flip ? 0.8f : 1.0f, 0.1f)->SetEase(Ease::Linear);
        }
        state.ResumeTiming();
        Engine::RunFrame(16'667);
    }
    TweenEngine::KillAll();
}
BENCHMARK(BM_FrameWith49Tweens);

void BM_MergeSequenceBuildAndPlay(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine::Reset();
    Node scene("scene");
    std::vector<Node*> cells;
    for (int i = 0; i < 12; ++i) cells.push_back(scene.CreateChild("cell"));
    for (auto _ : state) {
        SequencePtr s = NewSequence();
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

}  // namespace
