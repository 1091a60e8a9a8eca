// The windowed game's command line: every option in both spellings, and each wrong argument refused
// with a message that names it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Desktop.h"

namespace numerge::app::testing {
namespace {

TEST(CommandLineTest, ReadsEveryOptionInBothSpellings) {
    std::string error;
    // Options mix the "--name value" and "--name=value" forms. The seed 4294967295 is the largest
    // 32-bit unsigned value, so a parser that went through a signed int would fail here.
    auto o = ParseCommandLine(
        {"--data-dir", "/tmp/d", "--language=French", "--ads", "nofill", "--seed", "4294967295", "--windowed",
         "540x960", "--screenshot", "a.png", "--script=s.txt", "--set", "a.b=c=d", "--fullscreen", "--mute"},
        error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->dataDir, "/tmp/d");
    EXPECT_EQ(o->language, "French");
    EXPECT_EQ(o->ads, "nofill");
    EXPECT_EQ(o->seed, 4294967295u);
    EXPECT_EQ(o->width, 540);
    EXPECT_EQ(o->height, 960);
    EXPECT_EQ(o->screenshot, "a.png");
    EXPECT_EQ(o->script, "s.txt");
    ASSERT_EQ(o->settings.size(), 1u);
    // Only the first '=' separates key from value: "a.b=c=d" gives the key "a.b" and the value
    // "c=d".
    EXPECT_EQ(o->settings[0].first, "a.b");
    EXPECT_EQ(o->settings[0].second, "c=d");
    EXPECT_TRUE(o->fullscreen && o->mute && !o->help && !o->version);
    // An empty command line is valid. The seed then stays empty instead of becoming 0, so a caller
    // can tell "no seed given" from "--seed 0".
    auto plain = ParseCommandLine({}, error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->ads, "fill");
    EXPECT_FALSE(plain->seed);
}

TEST(CommandLineTest, WrongArgumentsAreRefusedWithAMessageNamingThem) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The cases sit at the edges: 4294967296 is one more than the largest accepted seed, and
    // "12abc" starts with a valid number. "--screenshot" without a value and "--screenshot=" with
    // an empty one get different messages.
    const Case cases[] = {
        {{"--seed", "-1"}, "--seed '-1' is not a number"},
        {{"--seed", "4294967296"}, "--seed '4294967296' is not a number"},
        {{"--seed", "12abc"}, "--seed '12abc' is not a number"},
        {{"--windowed", "540"}, "--windowed needs WIDTHxHEIGHT"},
        {{"--windowed", "0x960"}, "--windowed needs WIDTHxHEIGHT"},
        {{"--windowed", "540x99999"}, "--windowed needs WIDTHxHEIGHT"},
        {{"--screenshot"}, "option '--screenshot' needs a value"},
        {{"--screenshot="}, "--screenshot needs a file name"},
        {{"--set", "novalue"}, "--set needs KEY=VALUE"},
        {{"--set", "=x"}, "--set needs KEY=VALUE"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"stray"}, "unknown option 'stray'"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps an earlier message from satisfying the search below.
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace numerge::app::testing
