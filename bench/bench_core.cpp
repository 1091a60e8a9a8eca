// The puzzle's costs: generating a board, and one tap on the play screen resolved until the board
// is at rest again (a merge of three, and a chain of four merges), frames included.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "core/RandomHelper.h"
#include "persistence/DataManagerPool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIManager.h"
#include "platform/headless/Harness.h"
#include "platform/services/Log.h"

namespace {

using namespace numerge;
using core::BoardPos;

struct Game {
    Game() {
        harness = std::make_unique<platform::Harness>();
        platform::Log::SetConsoleEnabled(false);
        core::RegisterGameRecord();
        persistence::DataManagerPool::Instance().OnInit();
        mgr = persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>();
        core::RandomHelper::SetSeed(4242);
    }
    ~Game() { harness.reset(); }

    core::PlayUIForm* OpenPlay() {
        mgr->SetTimer(1e9f);  // no level ends while measuring
        mgr->SetIsFirstGame(false);
        mgr->NumberSolider() = core::Queue{1, 1, 1, 1, 1};
        core::RegisterPlayUIForm();
        const int id = platform::UIManager::OpenUIForm("PlayUI", "UIWindow", true);
        form = dynamic_cast<core::PlayUIForm*>(platform::UIManager::GetUIForm(id));
        return form;
    }
    bool AtRest() const {
        return !form->IsHandleNode() && platform::TweenEngine::ActiveCount() == 0 &&
               platform::Scheduler::RunningRoutineCount(*form) == 0;
    }
    // Values that never match a neighbour; column c holds 100 + 10 c + r.
    void Background() {
        for (const auto& [p, cell] : form->NodeMap()) cell->SetValue(100 + 10 * p.y + p.x);
    }
    int Head() const { return form->NumberQueue().front()->Value(); }

    std::unique_ptr<platform::Harness> harness;
    core::GlobalMgr* mgr = nullptr;
    core::PlayUIForm* form = nullptr;
};

void BM_GenerateBoradData(benchmark::State& state) {
    Game game;
    game.mgr->SetLevel(1);
    for (auto _ : state) benchmark::DoNotOptimize(core::GlobalCtr::I().GenerateBoradData());
}
BENCHMARK(BM_GenerateBoradData);

// One tap that completes a group of three, from the tap to rest (about 0.75 s of game time).
void BM_TapMergeThree(benchmark::State& state) {
    Game game;
    game.OpenPlay();
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game.Background();
        game.form->NodeMap().at({3, 1})->SetValue(4);
        game.form->NodeMap().at({3, 3})->SetValue(4);
        game.form->NodeMap().at({3, 2})->SetValue(4 - game.Head());
        state.ResumeTiming();
        game.harness->Tap(game.form->CellAnchor({3, 2}));
        while (!game.AtRest()) {
            game.harness->Frame();
            ++frames;
        }
    }
    state.counters["frames/tap"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    if (game.mgr->Score() <= 0) state.SkipWithError("the taps did not merge");
}
BENCHMARK(BM_TapMergeThree)->Unit(benchmark::kMicrosecond);

// One tap that sets off a chain of four merges: a tower of pairs 20, 21, 22, 23 beside (6, 0).
void BM_TapChainOfFour(benchmark::State& state) {
    Game game;
    game.OpenPlay();
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game.Background();
        for (int k = 0; k < 4; ++k) {
            game.form->NodeMap().at({6 - k, 1})->SetValue(20 + k);
            game.form->NodeMap().at({6 - k, 2})->SetValue(20 + k);
        }
        game.form->NodeMap().at({6, 0})->SetValue(20 - game.Head());
        state.ResumeTiming();
        game.harness->Tap(game.form->CellAnchor({6, 0}));
        while (!game.AtRest()) {
            game.harness->Frame();
            ++frames;
        }
    }
    state.counters["frames/tap"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    if (game.form->NodeMap().at({6, 0})->Value() != 24) state.SkipWithError("the chain did not run");
}
BENCHMARK(BM_TapChainOfFour)->Unit(benchmark::kMicrosecond);

}  // namespace
