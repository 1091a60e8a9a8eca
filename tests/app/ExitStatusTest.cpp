// The front door both programs share: the same bad option gets the same message and exit status
// from numerge and numerge-cli, and touches nothing (the data folder it names is not even made).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/services/DataFolderLock.h"

namespace numerge::app::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string err;
};

Outcome RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::string command = program;
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>&1 >/dev/null </dev/null";
    Outcome run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) run.err.append(buf, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The message without the program's name before it.
std::string Message(const std::string& program, const std::string& err) {
    const std::string head = program + ": ";
    std::string first = err.substr(0, err.find('\n'));
    return first.rfind(head, 0) == 0 ? first.substr(head.size()) : "(not from " + program + ") " + first;
}

TEST(ExitStatusTest, BothProgramsAnswerTheSameBadOptionAlike) {
    const fs::path dir = fs::temp_directory_path() / ("numerge-exit-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "noassets");
    std::ofstream(dir / "file") << "not a folder";
    std::ofstream(dir / "bad.replay") << "not a replay\n";
    const std::string fresh = (dir / "fresh").string();
    // A folder another copy of the game plays.
    fs::create_directories(dir / "played");
    platform::DataFolderLock held;
    std::string why;
    ASSERT_TRUE(held.Acquire((dir / "played").string(), why)) << why;

    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;  // the start of the message both programs give
    };
    const Case cases[] = {
        {{"--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{"--seed", "x"}, 2, "--seed 'x' is not a number from 0 to 4294967295"},
        {{"--seed"}, 2, "option '--seed' needs a value"},
        {{"--ads", "maybe"}, 2, "unknown ad answer 'maybe'"},
        {{"--language", "Klingon"}, 2, "unknown language 'Klingon'"},
        {{"--set", "novalue"}, 2, "--set needs KEY=VALUE"},
        {{"--set", "des.key=short"}, 2, ""},
        {{"--assets", (dir / "noassets").string()}, 2, "'"},
        {{"--script", (dir / "missing.txt").string()}, 2, "cannot read the script"},
        {{"--script", dir.string()}, 2, "cannot read the script"},
        {{"--replay", (dir / "bad.replay").string()}, 2, ""},
        {{"--replay", (dir / "bad.replay").string(), "--record", (dir / "r").string()}, 2, ""},
        {{"--help=yes"}, 2, "option '--help' takes no value"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--data-dir", fresh});
        const Outcome game = RunProgram(NUMERGE_GAME_PATH, args);
        const Outcome cli = RunProgram(NUMERGE_CLI_PATH, args);
        const std::string label = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(game.status, c.status) << label << ": " << game.err;
        EXPECT_EQ(cli.status, c.status) << label << ": " << cli.err;
        EXPECT_EQ(Message("numerge", game.err), Message("numerge-cli", cli.err)) << label;
        EXPECT_EQ(Message("numerge-cli", cli.err).rfind(c.message, 0), 0u) << label << ": " << cli.err;
        EXPECT_NE(cli.err.find("Try 'numerge-cli --help'."), std::string::npos) << label;
        EXPECT_NE(game.err.find("Try 'numerge --help'."), std::string::npos) << label;
        EXPECT_FALSE(fs::exists(fresh)) << label << ": the data folder was made for a refused run";
    }

    // Not a bad option but a folder that cannot be used: a file named as the data folder is refused
    // as a bad value; a folder another copy plays is a failure (1), and neither touches the folder.
    for (const std::string& program : {std::string(NUMERGE_GAME_PATH), std::string(NUMERGE_CLI_PATH)}) {
        const Outcome file = RunProgram(program, {"--data-dir", (dir / "file").string()});
        EXPECT_EQ(file.status, 2) << program << ": " << file.err;
        EXPECT_NE(file.err.find("cannot use the data folder"), std::string::npos) << file.err;
        const Outcome played = RunProgram(program, {"--data-dir", (dir / "played").string()});
        EXPECT_EQ(played.status, 1) << program << ": " << played.err;
        EXPECT_NE(played.err.find("another copy of the game"), std::string::npos) << played.err;
    }
    std::ifstream in(dir / "file");
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "not a folder");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace numerge::app::testing
