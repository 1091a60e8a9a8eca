// numerge-soak: the seeded random player, for long runs beside the test suite.
//   numerge-soak [--seed N] [--minutes M | --steps N] [--data-dir DIR]
// Prints a progress line every minute and a summary at the end; exits 1 when a rule was broken.
#include <cstdlib>
#include <iostream>
#include <string>

#include "automation/SoakPlayer.h"
#include "platform/Log.h"

int main(int argc, char** argv) {
    numerge::automation::SoakOptions options;
    options.maxSteps = 0;
    options.wallSeconds = 60;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "numerge-soak: " << arg << " needs a value" << std::endl;
                std::exit(2);
            }
            return argv[++i];
        };
        try {
            if (arg == "--seed") {
                options.seed = static_cast<uint32_t>(std::stoul(value()));
            } else if (arg == "--minutes") {
                options.wallSeconds = std::stod(value()) * 60;
            } else if (arg == "--steps") {
                options.maxSteps = std::stol(value());
                options.wallSeconds = 0;
            } else if (arg == "--data-dir") {
                options.dataDir = value();
            } else if (arg == "--help") {
                std::cout << "usage: numerge-soak [--seed N] [--minutes M | --steps N] [--data-dir DIR]\n";
                return 0;
            } else {
                std::cerr << "numerge-soak: unknown option " << arg << std::endl;
                return 2;
            }
        } catch (const std::exception&) {
            std::cerr << "numerge-soak: bad value for " << arg << std::endl;
            return 2;
        }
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
