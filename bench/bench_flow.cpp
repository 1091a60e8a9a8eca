// The start-up flow: numerge-cli from launch to its first state line (a new player: an empty data
// folder, the whole start-up chain, the tutorial form; a returning player: a save read and
// deciphered, the start screen), and the frame that carries the five-second
// autosave compared with an ordinary frame of play.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "flow/GameHost.h"
#include "flow/GamePlay.h"
#include "flow/MyGameEntry.h"
#include "platform/engine/Engine.h"
#include "platform/headless/Harness.h"
#include "platform/services/Log.h"
#include "util/Messenger.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using numerge::flow::GameHost;
using numerge::flow::GameOptions;

fs::path TempFolder(const std::string& tag) {
    fs::path p = fs::temp_directory_path() / ("numerge-bench-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// numerge-cli from launch to its first state line on the data folder `data` (its save, if any, is
// copied afresh for each run); the script is written to its standard input.
void CliToFirstState(benchmark::State& state, const fs::path& seed, const char* script) {
    signal(SIGPIPE, SIG_IGN);
    for (auto _ : state) {
        fs::path data = TempFolder("cli");
        if (!seed.empty()) fs::copy(seed, data, fs::copy_options::recursive);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {NUMERGE_CLI_PATH, "--data-dir", data.string(), "--language",
                                         "English"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        auto start = std::chrono::steady_clock::now();
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start numerge-cli");
            return;
        }
        close(in[0]);
        close(out[1]);
        const size_t n = std::strlen(script);
        if (write(in[1], script, n) != static_cast<ssize_t>(n))
            state.SkipWithError("cannot write to numerge-cli");
        FILE* reader = fdopen(out[0], "r");
        size_t length = 0;
        for (int c; (c = fgetc(reader)) != EOF && c != '\n';) ++length;
        auto firstLine = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(firstLine - start).count());

        close(in[1]);
        while (fgetc(reader) != EOF) {
        }
        fclose(reader);
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        fs::remove_all(data);
        if (length == 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("no state line");
    }
}
void BM_CliColdStartToFirstState(benchmark::State& state) {
    CliToFirstState(state, {}, "state\n");
}

// A returning player: the save of a finished tutorial and a game begun, read (and deciphered) at start.
void BM_CliReturningStartToFirstState(benchmark::State& state) {
    static const fs::path seed = [] {
        fs::path dir = TempFolder("returning");
        const std::string command = std::string(NUMERGE_CLI_PATH) + " --data-dir " + dir.string() +
                                    " --seed 7 --language English > /dev/null 2>&1 <<'END'\n"
                                    "press FirstClick\nadvance 1.1\npress SecondClick\nadvance 1.1\n"
                                    "press ThirdClick\nadvance 1.1\npress StartGame\nadvance 0.5\n"
                                    "press StartGame\nadvance 0.5\npress NextStep2\npress NextStep3\n"
                                    "press NextStep4\npress NextStep5\npress HideGuideMask\nadvance 0.5\n"
                                    "tap 3 3\nadvance 2\npress BackMenuUI\nadvance 0.5\nquit\nEND";
        if (std::system(command.c_str()) != 0) return fs::path();
        return dir;
    }();
    if (seed.empty() || !fs::exists(seed / "LocalFile/dataFile/GlobalMgr.txt")) {
        state.SkipWithError("no save for the returning player");
        return;
    }
    CliToFirstState(state, seed, "state\n");
}
BENCHMARK(BM_CliColdStartToFirstState)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CliReturningStartToFirstState)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A game in play on the headless backend; `saveFrame` measures the frame of the five-second autosave,
// otherwise an ordinary frame of the same game.
void RunPlayFrames(benchmark::State& state, bool saveFrame) {
    numerge::platform::Log::SetConsoleEnabled(false);
    fs::path data = TempFolder(saveFrame ? "save" : "frame");
    {
        numerge::platform::HarnessOptions h;
        h.dataDir = data.string();
        h.keepDataDir = true;
        numerge::platform::Harness harness(h);
        GameOptions o;
        o.seed = 99;
        o.language = "English";
        GameHost host(o);
        host.Boot();
        if (!host.RunUntilFirstForm([&] { harness.Frame(); }, 600)) {
            state.SkipWithError("the game did not start");
            return;
        }
        numerge::util::Messenger<numerge::core::GameStateEnum>::Broadcast(
            "ChangeGameState", numerge::core::GameStateEnum::Start);
        numerge::flow::GamePlay* play =
            numerge::flow::MyGameEntry::Procedure->GetProcedure<numerge::flow::GamePlay>();
        // Line up with the autosave: run to just after one.
        int saves = play->AutosaveCount();
        while (play->AutosaveCount() == saves) harness.Frame();
        for (auto _ : state) {
            state.PauseTiming();
            if (saveFrame) {
                // 300 frames of 1/60 s are exactly 5 s; the next one saves.
                for (int i = 0; i < 300; ++i) harness.Frame();
            } else {
                harness.Frame();
                // Keep the measured frame clear of the autosave.
                if (play->timer > 4.9f)
                    for (int before = play->AutosaveCount(); play->AutosaveCount() == before;)
                        harness.Frame();
            }
            saves = play->AutosaveCount();
            state.ResumeTiming();
            harness.Frame();
            state.PauseTiming();
            if ((play->AutosaveCount() != saves) != saveFrame) {
                state.SkipWithError("the measured frame was not the one intended");
                break;
            }
            state.ResumeTiming();
        }
        host.Shutdown();
    }
    fs::remove_all(data);
}

void BM_AutosaveFrame(benchmark::State& state) {
    RunPlayFrames(state, true);
}
void BM_OrdinaryPlayFrame(benchmark::State& state) {
    RunPlayFrames(state, false);
}
BENCHMARK(BM_AutosaveFrame)->Unit(benchmark::kMicrosecond)->Iterations(40);
BENCHMARK(BM_OrdinaryPlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace
