// numerge-cli's script reader (automation::ScriptRunner::RunLine) over a game booted on the headless
// backend, as numerge-cli runs it. First byte: the simulated ad network's answer; the rest is the
// script, one command a line. Every line either runs or is refused with a "line N: ..." error; no
// exception leaves RunLine, the game never stops answering, and every state line is one line of JSON.
// Each input boots a new game on an empty data folder with the same seed, so a run depends on its
// input alone; the game time a script may advance is bounded (a long advance is slow, not wrong).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "automation/ScriptRunner.h"
#include "flow/GameHost.h"
#include "platform/headless/Harness.h"

namespace {

using namespace numerge;
using fuzz::Finding;

// Frames of play one input may run: four minutes of game time.
constexpr long kFrameBudget = 240 * 60;

// Thrown between two frames once the budget is spent; not a std::exception, so it passes through
// the runner's error handling and ends the script.
struct BudgetSpent {};

constexpr const char* kAds[] = {"fill", "nofill", "unverified"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshProcess();
    fuzz::Bytes in(data, size);
    const char* ads = kAds[in.Pick(3)];
    const std::string script = in.Rest();

    platform::HarnessOptions harnessOptions;
    harnessOptions.dataDir = fuzz::PreferenceFolder();
    harnessOptions.keepDataDir = true;
    harnessOptions.consoleLog = std::getenv("NUMERGE_FUZZ_LOG") != nullptr;
    platform::Harness harness(harnessOptions);
    long frames = 0;
    auto frame = [&] {
        if (++frames > kFrameBudget) throw BudgetSpent{};
        harness.Frame();
    };

    flow::GameOptions options;
    options.dataDir = fuzz::PreferenceFolder();
    options.seed = 12345;
    options.language = "English";
    options.ads = ads;
    flow::GameHost host(options);
    host.Boot();
    if (!host.RunUntilFirstForm([&] { harness.Frame(); }, 600)) Finding();

    std::ostringstream out;
    std::ostringstream err;
    automation::ScriptRunner runner(out, err, frame);
    size_t start = 0;
    try {
        while (start < script.size()) {
            size_t end = script.find('\n', start);
            if (end == std::string::npos) end = script.size();
            const std::string line = script.substr(start, end - start);
            start = end + 1;
            const auto outcome = runner.RunLine(line);
            if (outcome == automation::ScriptRunner::Outcome::Quit) break;
        }
    } catch (const BudgetSpent&) {
    }
    // Every state line is JSON.
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (!nlohmann::json::accept(line)) Finding();
    // The game still answers.
    if (!nlohmann::json::accept(automation::ScriptRunner::StateJson())) Finding();
    host.Shutdown();
    return 0;
}
