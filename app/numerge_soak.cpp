// numerge-soak: the seeded random player, for long runs beside the test suite.
//   numerge-soak [--seed N] [--minutes M | --steps N] [--data-dir DIR] [--help] [--version]
// Prints a progress line every minute and a summary at the end; exits 1 when a rule was broken.
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "GameOptions.h"
#include "automation/SoakPlayer.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"
#include "platform/services/NumberText.h"

namespace {

using numerge::app::CommandLine;

// A number from the whole of `text`, at least `low`.
template <class T>
bool ReadNumber(const std::string& text, T low, T& into) {
    T value{};
    if (!numerge::platform::ParseNumber(text, value) || !(value >= low)) return false;
    into = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    numerge::automation::SoakOptions options;
    options.maxSteps = 0;
    options.wallSeconds = 60;
    bool help = false;
    bool version = false;
    std::optional<uint32_t> seed;
    CommandLine line;
    line.Value("--seed", "N", "seed of the random player (0 to 4294967295)",
               [&](const std::string& v) { return numerge::app::ReadSeed("--seed", v, seed); })
        .Value("--minutes", "M", "play for M minutes of real time (default 1)",
               [&](const std::string& v) {
                   double minutes = 0;
                   if (!ReadNumber(v, 0.0, minutes))
                       return "--minutes '" + v + "' is not a number of minutes";
                   options.wallSeconds = minutes * 60;
                   return std::string();
               })
        .Value("--steps", "N", "play N steps instead, however long they take",
               [&](const std::string& v) {
                   long steps = 0;
                   if (!ReadNumber(v, 0L, steps)) return "--steps '" + v + "' is not a number of steps";
                   options.maxSteps = steps;
                   options.wallSeconds = 0;
                   return std::string();
               })
        .Value(
            "--data-dir", "DIR", "the save folder (default: a temporary one, removed at the end)",
            [&](const std::string& v) { return numerge::app::ReadFolder("--data-dir", v, options.dataDir); });
    numerge::app::AddHelpOptions(line, help, version);
    if (!numerge::app::ParseOptions("numerge-soak", line, argc, argv, std::cerr))
        return numerge::app::kExitBadOption;
    if (help) {
        std::cout << "usage: numerge-soak [options]\n\noptions:\n" << line.Help(19);
        return 0;
    }
    if (version) {
        std::cout << "numerge-soak " << NUMERGE_VERSION << std::endl;
        return 0;
    }
    if (seed) options.seed = *seed;
    // The game's assets, found as the other programs find them: beside the program, else installed.
    using numerge::platform::Assets;
    options.assetsDir = Assets::Find(Assets::ProgramDir(), {Assets::InstallDir()});
    if (options.assetsDir.empty()) {
        std::cerr << "numerge-soak: the game's assets were not found beside the program nor in "
                  << Assets::InstallDir() << std::endl;
        return 1;
    }
    numerge::platform::Log::SetConsoleEnabled(false);
    try {
        numerge::automation::SoakPlayer player(options);
        std::cout << "seed " << options.seed << std::endl;
        numerge::automation::SoakReport report = player.Run(&std::cout);
        std::cout << report.Summary() << std::endl;
        return report.violationCount == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "numerge-soak: " << e.what() << std::endl;
        return 1;
    }
}
