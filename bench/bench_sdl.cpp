// The SDL renderer on the software renderer, offscreen: the first picture of a fresh display (font
// opened, every string rendered), steady frames of a full board with a merge running (two cells
// sliding into a third, the survivor squashing, its number and the score changing), and the real
// game's play screen frame by frame while taps merge, at 540 x 960 and 1080 x 1920.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <sstream>

#include "automation/ScriptRunner.h"
#include "core/GlobalMgr.h"
#include "flow/GameHost.h"
#include "persistence/DataManagerPool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIManager.h"
#include "platform/headless/Harness.h"
#include "platform/sdl/Display.h"
#include "platform/sdl/Screen.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace {

using namespace numerge::platform;
namespace core = numerge::core;
namespace persistence = numerge::persistence;
using numerge::platform::sdl::Display;
using numerge::platform::sdl::Screen;

// The sign of the remainder picks the colour: C++ keeps the dividend's sign, so 9 gives key 1 and
// "#F3722C", while -1 gives key -1 and the separate purple. A negative multiple of 8 gives 0 and
// uses the table. The parsed colour is dereferenced unchecked, so each literal here must be one
// that Color::Parse accepts.
Color CellColor(int value) {
    static const char* table[] = {"#F94144", "#F3722C", "#F8961E", "#F9844A",
                                  "#F9C74F", "#90BE6D", "#43AA8B", "#4D908E"};
    const int key = value % 8;
    return *Color::Parse(key < 0 ? "#8E7DBE" : table[key]);
}

// A play screen's worth of nodes: page, status panel with six texts, a queue of five tiles, the board
// of 49 numbered cells and seven prop buttons with counters.
struct PlayScene {
    // Everything else in the scene hangs under this node. The raw pointers below point into its
    // tree, so they may be used only while the PlayScene lives.
    std::unique_ptr<Node> root = std::make_unique<Node>("page");
    // Filled row by row, so a cell's index is row * 7 + column; the merge benchmark relies on this
    // to pick three neighbours.
    std::vector<Node*> cells;
    Node* score = nullptr;
    PlayScene() {
        // Half of the page size, so the page covers 0 to 1080 by 0 to 1920 and the children's
        // positions count from its middle.
        root->SetLocalPosition({540, 960});
        root->SetSize({1080, 1920});
        root->AddImage(*Color::Parse("#F2EFE9"));
        Node* status = root->CreateChild("status");
        status->SetLocalPosition({0, -680});
        status->SetSize({1000, 170});
        status->AddImage(*Color::Parse("#FFFFFF"), 24);
        const char* labels[] = {"Goal", "Score", "Time"};
        for (int i = 0; i < 3; ++i) {
            Node* l = status->CreateChild("lbl");
            l->SetLocalPosition({-330.0f + 330.0f * static_cast<float>(i), -40});
            l->SetSize({300, 60});
            l->SetText(labels[i]);
            Node* v = status->CreateChild("val");
            v->SetLocalPosition({-330.0f + 330.0f * static_cast<float>(i), 30});
            v->SetSize({300, 80});
            v->SetText(i == 2 ? "02:41" : "500");
            // The middle column is the score, whose text the merge benchmark changes at every
            // merge.
            if (i == 1) score = v;
        }
        Node* queue = root->CreateChild("queue");
        queue->SetLocalPosition({0, -470});
        queue->SetSize({820, 170});
        queue->AddImage(*Color::Parse("#FFFFFF"), 24);
        for (int i = 0; i < 5; ++i) {
            Node* t = queue->CreateChild("tile");
            // The tiles run from right to left: the first stands at x = 280, the fifth at -280.
            t->SetLocalPosition({280.0f - 140.0f * static_cast<float>(i), 0});
            t->SetSize({110, 110});
            // The values run from -1 to 3, so the first tile takes CellColor's negative branch.
            t->AddImage(CellColor(i - 1), 16);
            t->SetText(std::to_string(i - 1));
        }
        Node* board = root->CreateChild("board");
        board->SetLocalPosition({0, 150});
        board->SetSize({1000, 1000});
        board->AddImage(*Color::Parse("#D8DEE9"), 30);
        for (int i = 0; i < 49; ++i) {
            Node* c = board->CreateChild("cell");
            // A pitch of 140 with cells of 130 leaves gaps of 10. Index 24 is row 3, column 3,
            // which comes out at (0, 0), the middle of the board.
            c->SetLocalPosition(
                {-420.0f + 140.0f * static_cast<float>(i % 7), -420.0f + 140.0f * static_cast<float>(i / 7)});
            c->SetSize({130, 130});
            // 5 and 9 share no factor, so nine cells in a row show all the values from 1 to 9: 1,
            // 6, 2, 7 and so on. Cells side by side therefore never show the same number.
            const int v = 1 + (i * 5) % 9;
            c->AddImage(CellColor(v), 18);
            c->SetText(std::to_string(v));
            c->Text()->color = *Color::Parse("#FFFFFF");
            cells.push_back(c);
        }
        Node* props = root->CreateChild("props");
        props->SetLocalPosition({0, 790});
        props->SetSize({1050, 200});
        props->AddImage(*Color::Parse("#FFFFFF"), 24);
        for (int i = 0; i < 7; ++i) {
            Node* b = props->CreateChild("prop");
            b->SetLocalPosition({-435.0f + 145.0f * static_cast<float>(i), 0});
            b->SetSize({130, 130});
            b->AddImage(*Color::Parse("#5E81AC"), 22);
            b->AddButton([] {});
            b->SetText("Prop");
            Node* n = b->CreateChild("count");
            n->SetLocalPosition({48, -48});
            n->SetSize({54, 54});
            n->AddImage(*Color::Parse("#BF616A"), 27);
            n->SetText("1");
        }
    }
};

// Returns null when the display can't be made, and the error text is dropped, so each caller
// checks the pointer and skips its run. The screen takes over ownership of the display.
std::unique_ptr<Screen> MakeScreen(int w, int h) {
    std::string error;
    auto display = Display::Offscreen(w, h, error);
    if (!display) return nullptr;
    return std::make_unique<Screen>(std::move(display));
}

// The screen is made anew in each iteration, so nothing it rendered earlier can be reused; the
// time also includes creating and destroying it. The scene is built once, outside the timing.
void BM_FirstPicture(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Assets::SetRoot(NUMERGE_BUILD_ASSETS_DIR);
    PlayScene scene;
    for (auto _ : state) {
        auto screen = MakeScreen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        if (!screen) {
            state.SkipWithError("no offscreen display");
            return;
        }
        screen->Draw(scene.root.get());
    }
}
BENCHMARK(BM_FirstPicture)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// Each iteration is one engine frame, which moves the tweens and paints the whole scene through
// the draw hook. Merges follow one another without a pause, so nearly all frames have something in
// motion.
void BM_SteadyFrameWithMerge(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine::Reset();
    Assets::SetRoot(NUMERGE_BUILD_ASSETS_DIR);
    auto screen = MakeScreen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!screen) {
        state.SkipWithError("no offscreen display");
        return;
    }
    PlayScene scene;
    // Row 3, columns 2 and 4, with the survivor between them in column 3, the centre of the board.
    Node* a = scene.cells[23];
    Node* b = scene.cells[25];
    Node* target = scene.cells[24];
    // Read before the first tween starts, because the slides leave both neighbours on the centre;
    // each new merge puts them back from these copies.
    const Vec2 homeA = a->WorldPosition(), homeB = b->WorldPosition(), centre = target->WorldPosition();
    int merges = 0;
    // The hook holds references to the local screen and scene, so it has to be removed before this
    // function returns.
    Engine::SetDrawHook([&] { screen->Draw(scene.root.get()); });
    for (auto _ : state) {
        // A merge starts only once the last one has fully ended. The slides take 0.3 s and the two
        // scalings 0.1 + 0.2 s, so they finish together, after some 18 frames of 1/60 s.
        if (TweenEngine::ActiveCount() == 0) {
            // A merge: both neighbours slide in over 0.3 s while the survivor squashes and grows.
            a->SetWorldPosition(homeA);
            b->SetWorldPosition(homeB);
            DoMove(a, centre, 0.3f);
            DoMove(b, centre, 0.3f);
            NewSequence()->Append(DoScale(target, 0.8f, 0.1f))->Append(DoScale(target, 1.0f, 0.2f));
            ++merges;
            // New strings make the text work part of the cost: the cell's number repeats after 40
            // merges, while the score grows by 12 each time and never repeats.
            target->SetText(std::to_string(merges % 40));
            scene.score->SetText(std::to_string(merges * 12));
        }
        Engine::RunFrame(16'667);
    }
    // The loop can stop in the middle of a merge, so the hook and the tweens that still point at
    // the scene's nodes go before the scene and the screen are destroyed.
    Engine::SetDrawHook({});
    TweenEngine::KillAll();
    state.counters["merges"] = merges;
}
BENCHMARK(BM_SteadyFrameWithMerge)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// Paints an unchanging scene whole in each iteration, with no engine frame around it, which leaves
// the bare cost of drawing. The pixel counters come from the last picture alone.
void BM_IdleRedraw(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Assets::SetRoot(NUMERGE_BUILD_ASSETS_DIR);
    auto screen = MakeScreen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!screen) {
        state.SkipWithError("no offscreen display");
        return;
    }
    PlayScene scene;
    for (auto _ : state) screen->Draw(scene.root.get());
    state.counters["blockPx"] = screen->GetRenderer().LastStats().blockPixels;
    state.counters["textPx"] = screen->GetRenderer().LastStats().textPixels;
}
BENCHMARK(BM_IdleRedraw)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// The real game's play screen: frames of 1/60 s through a merge, each one drawn (third argument 0:
// painted whole; 1: only what changed, as the window does, and `painted` is the share of the
// window's pixels painted a frame). The taps go round the board; a tap that merges keeps the screen
// busy for about a second.
void BM_GamePlayScreenFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    HarnessOptions ho;
    ho.assetsDir = NUMERGE_BUILD_ASSETS_DIR;
    Harness harness(ho);
    auto screen = MakeScreen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!screen) {
        state.SkipWithError("no offscreen display");
        return;
    }
    numerge::flow::GameOptions o;
    o.dataDir = harness.DataDir();
    o.assetsDir = NUMERGE_BUILD_ASSETS_DIR;
    o.seed = 7;
    // Declared after the harness, so it is destroyed first; the harness owns the data directory it
    // was given and steps its frames.
    numerge::flow::GameHost host(o);
    host.Boot();
    host.RunUntilFirstForm([&] { harness.Frame(); }, 600);
    // The runner's output goes into these streams, which are not read here, so it doesn't mix with
    // the benchmark's report.
    std::ostringstream out, err;
    numerge::automation::ScriptRunner runner(out, err, [&] { harness.Frame(); });
    for (const char* line : {"press FirstClick", "advance 1.1", "press SecondClick", "advance 1.1",
                             "press ThirdClick", "advance 1.1", "press StartGame", "advance 0.5",
                             "press StartGame", "advance 0.5", "press NextStep2", "press NextStep3",
                             "press NextStep4", "press NextStep5", "press HideGuideMask", "advance 0.5"})
        runner.RunLine(line);
    // The results of the script lines are not looked at, so this check is what tells whether they
    // led to the play screen. Without it the loop could time some other screen.
    if (!UIManager::GetUIForm("PlayUI")) {
        state.SkipWithError("the play screen did not open");
        return;
    }
    core::GlobalMgr* mgr = persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>();
    int tap = 0, restarts = 0;
    double scaledTexts = 0;
    for (auto _ : state) {
        // The game's own step, the taps and a restart run with the clock stopped; only the drawing
        // below is timed.
        state.PauseTiming();
        // An emptied queue ends the run: start over, so the play screen stays in play.
        if (UIFormLogic* fail = UIManager::GetUIForm("FailUI"); fail && fail->IsOpen()) {
            runner.RunLine("press OnRestartClick");
            ++restarts;
        }
        if (TweenEngine::ActiveCount() == 0) {
            mgr->SetTimer(180);  // nor does the level end
            // The tap number modulo 49 gives the cell. Steps of 3 share no factor with 49, so all
            // 49 places are tapped before one comes round again: 0 is (120, 690), 3 is (540, 690),
            // 9 is (400, 830). The coordinates don't depend on the window size.
            Engine::PostTap({120.0f + 140.0f * static_cast<float>(tap % 7),
                             690.0f + 140.0f * static_cast<float>(tap / 7 % 7)});
            tap += 3;
        }
        harness.Frame();
        state.ResumeTiming();
        if (state.range(2))
            screen->DrawIfChanged();
        else
            screen->Draw();
        scaledTexts += screen->GetRenderer().LastStats().scaledTexts;
    }
    // Total pixels over the window's area, then divided by the iterations: at 540 x 960, with
    // 518,400 pixels, an average of 51,840 painted a frame gives 0.1.
    state.counters["painted"] = benchmark::Counter(
        static_cast<double>(screen->PixelsDrawn()) / static_cast<double>(state.range(0) * state.range(1)),
        benchmark::Counter::kAvgIterations);
    state.counters["scaledTexts"] = benchmark::Counter(scaledTexts, benchmark::Counter::kAvgIterations);
    // The tap number grows by 3 for each tap posted.
    state.counters["taps"] = tap / 3;
    state.counters["restarts"] = restarts;
    // These figures describe the last frame only, unlike the averages above.
    state.counters["blocks"] = screen->GetRenderer().LastStats().blocks;
    state.counters["texts"] = screen->GetRenderer().LastStats().texts;
    state.counters["nodes"] = screen->GetRenderer().LastStats().nodes;
    state.counters["blockPx"] = screen->GetRenderer().LastStats().blockPixels;
    state.counters["textPx"] = screen->GetRenderer().LastStats().textPixels;
    // The first draw falls inside the loop, so the strings made for it count too and weigh less
    // the longer the run.
    state.counters["strings_per_frame"] = benchmark::Counter(
        static_cast<double>(screen->Text().TexturesMade()), benchmark::Counter::kAvgIterations);
    // Comes while the harness and the screen still exist.
    host.Shutdown();
}
BENCHMARK(BM_GamePlayScreenFrame)
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->Unit(benchmark::kMillisecond);

// The check that a touched scene shows something new (run on frames that touched it).
void BM_SceneFingerprint(benchmark::State& state) {
    // Needs no screen or display, since the fingerprint is taken from the node tree alone. The
    // tree doesn't change between iterations.
    PlayScene scene;
    for (auto _ : state) benchmark::DoNotOptimize(Screen::Fingerprint(scene.root.get()));
}
BENCHMARK(BM_SceneFingerprint)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main for the whole program; the other benchmark files only register theirs, and a second
// main would not link.
BENCHMARK_MAIN();
