// The command-line game plays a first game from a script file: tutorial, start screen, a lost level
// and a revive, with each answer of the simulated ad network.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace numerge::screens::testing {
namespace {

// Plays a stored script with the command-line game in a separate process and checks the state
// lines it prints. RunScript starts the tool with a fixed seed and a new data folder, parses each
// output line into a CliRun, and deletes the folder once the process has ended. The small helpers
// then look up forms and buttons in one parsed state. The test repeats the same script for each ad
// answer: the first three states must pass the same checks, and the answer decides what the fourth
// must show.
struct CliRun {
    int status = -1;
    std::vector<nlohmann::json> states;
};

CliRun RunScript(const std::string& script, const std::string& ads) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for calls within one program, so no run finds another run's save.
    static int counter = 0;
    fs::path dir = fs::temp_directory_path() /
                   ("numerge-cli-screens-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(dir);
    std::string command = std::string("'") + NUMERGE_CLI_PATH + "' --seed 7 --data-dir '" + dir.string() +
                          "' --ads " + ads + " --script '" + NUMERGE_TESTS_DIR + "/automation/scripts/" +
                          script + "' 2>/dev/null";
    CliRun run;
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return run;
    std::string line;
    for (int c; (c = std::fgetc(out)) != EOF;) {
        // A state is parsed when its newline arrives; text after the last newline is not counted
        // as a state.
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        // With exceptions switched off, a malformed line becomes a discarded value, which the test
        // looks for before it reads any member.
        run.states.push_back(nlohmann::json::parse(line, nullptr, false));
        line.clear();
    }
    // The output has been read to its end by now, so the tool cannot be blocked on a full pipe
    // while pclose waits for it. The folder may be removed only after this.
    int status = ::pclose(out);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::error_code ec;
    fs::remove_all(dir, ec);
    return run;
}

// The top form and the handlers of its visible buttons that are usable.
std::string TopForm(const nlohmann::json& state) {
    // The first entry of "forms" is taken as the top one; with no form open the name is empty.
    return state.at("forms").empty() ? "" : state["forms"][0].value("name", "");
}
std::vector<std::string> UsableButtons(const nlohmann::json& state, const std::string& form) {
    std::vector<std::string> out;
    for (const auto& f : state.at("forms"))
        if (f.value("name", "") == form)
            for (const auto& b : f.at("buttons"))
                if (b.value("interactable", false)) out.push_back(b.value("handler", ""));
    return out;
}
bool HasForm(const nlohmann::json& state, const std::string& form) {
    for (const auto& f : state.at("forms"))
        if (f.value("name", "") == form) return true;
    return false;
}

TEST(CliScript, AFirstGameFromTheTutorialToARevive) {
    for (std::string ads : {"fill", "nofill", "unverified"}) {
        SCOPED_TRACE(ads);
        CliRun run = RunScript("first_game_revive.txt", ads);
        EXPECT_EQ(run.status, 0);
        // The four states are indexed right below, so a wrong count has to end the test here.
        ASSERT_EQ(run.states.size(), 4u);
        for (const auto& s : run.states) ASSERT_FALSE(s.is_discarded());
        const auto& guideDone = run.states[0];
        const auto& start = run.states[1];
        const auto& lost = run.states[2];
        const auto& after = run.states[3];

        // The tutorial's closing panel, and the start screen that replaces it.
        EXPECT_EQ(TopForm(guideDone), "GuideUI");
        EXPECT_EQ(UsableButtons(guideDone, "GuideUI"), std::vector<std::string>{"StartGame"});
        EXPECT_EQ(TopForm(start), "StartUI");
        EXPECT_FALSE(HasForm(start, "GuideUI"));
        EXPECT_FALSE(start["record"]["boradData"].is_null());  // made for the miniature

        EXPECT_EQ(TopForm(lost), "FailUI");
        EXPECT_TRUE(lost["record"]["isFail"].get<bool>());

        // Only "fill" brings the player back into the level. The other two answers leave the run
        // lost, with revive still on offer beside restart.
        if (ads == "fill") {
            EXPECT_EQ(TopForm(after), "PlayUI");
            EXPECT_FALSE(after["record"]["isFail"].get<bool>());
            EXPECT_GT(after["record"]["timer"].get<double>(), 20);
            EXPECT_EQ(after["queue"].size(), 5u);
        } else {
            EXPECT_EQ(TopForm(after), "FailUI");
            EXPECT_EQ(UsableButtons(after, "FailUI"),
                      (std::vector<std::string>{"OnReviveClick", "OnRestartClick"}));
            EXPECT_TRUE(after["record"]["isFail"].get<bool>());
        }
        // An unverified video's refusal finds the loading screen already closed: told, no error.
        EXPECT_EQ(after["errors"].get<int>(), 0);
    }
}

}  // namespace
}  // namespace numerge::screens::testing
