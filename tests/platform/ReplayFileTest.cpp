// The replay file on its own: frames recorded from the engine play back through it, a game that goes
// another way than the recorded one is stopped at the first digest that differs, and the file is
// read as it plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "PlatformFixture.h"
#include "platform/engine/Replay.h"

namespace numerge::platform::testing {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReplayFileTest : public PlatformTest {
protected:
    // The "game": how many keys it has seen. Playing back, `skewFrom` makes it count one more from
    // that frame on, as a game that went another way would.
    void SetUp() override {
        PlatformTest::SetUp();
        Engine::AddKeyListener([this](Key) { ++taps; });
    }
    std::string State() const {
        return std::to_string(taps + (skewFrom && Engine::FrameCount() >= skewFrom ? 1 : 0));
    }
    // Records `frames` frames of 1/60 s with a key press every 50th.
    void Record(uint64_t frames) {
        ReplayHeader header;
        header.version = NUMERGE_VERSION;
        header.seed = 9;
        header.language = "English";
        ReplayRecorder recorder(path, header, [this] { return State(); });
        for (uint64_t i = 1; i <= frames; ++i) {
            if (i % 50 == 0) Engine::PostKey(Key::Space, {});
            Engine::RunFrame(16667);
        }
        recorder.Finish();
    }
    // Plays the whole file back from a fresh engine; the error's text, "" when it played through.
    std::string Play() {
        Engine::Reset();
        taps = 0;
        Engine::AddKeyListener([this](Key) { ++taps; });
        try {
            auto player = ReplayPlayer::Load(path, [this] { return State(); });
            while (player->Step()) {
            }
            EXPECT_TRUE(player->Complete());
            return "";
        } catch (const ReplayError& e) {
            return e.what();
        }
    }

    std::string path = (std::filesystem::temp_directory_path() /
                        ("numerge-replay-file-test-" + std::to_string(::getpid()) + ".replay"))
                           .string();
    int taps = 0;
    uint64_t skewFrom = 0;
};

TEST_F(ReplayFileTest, ARunPlaysBackAndADivergentGameIsStoppedAtTheFirstDigestThatDiffers) {
    Record(1000);
    const std::string text = ReadAll(path);
    for (const char* digest : {"\ndigest 300 ", "\ndigest 600 ", "\ndigest 900 ", "\ndigest 1000 "})
        EXPECT_NE(text.find(digest), std::string::npos) << digest;
    EXPECT_EQ(Play(), "");
    EXPECT_EQ(taps, 20);

    skewFrom = 450;
    const std::string error = Play();
    EXPECT_NE(error.find("diverges from the game at frame 600"), std::string::npos) << error;
    EXPECT_NE(error.find("still matched at frame 300"), std::string::npos) << error;

    // The same lines with Windows line ends play alike.
    skewFrom = 0;
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << crlf;
    EXPECT_EQ(Play(), "");
    std::filesystem::remove(path);
}

TEST_F(ReplayFileTest, LinesChangedAfterRecordingAreRefusedBeforeAnythingPlays) {
    Record(400);
    const std::string text = ReadAll(path);
    struct Case {
        const char* name;
        std::string from, to;
        const char* says;
    };
    const std::vector<Case> cases = {
        // The game would not notice this one (Shift held with a key it ignores): the lines' digest does.
        {"a key changed", "key 50 " + std::to_string(static_cast<int>(Key::Space)) + " 0 0",
         "key 50 " + std::to_string(static_cast<int>(Key::Space)) + " 0 1",
         "was changed after it was recorded: line "},
        {"a digest removed",
         text.substr(text.find("digest 300 "),
                     text.find('\n', text.find("digest 300 ")) - text.find("digest 300 ") + 1),
         "", "no digest after frame 300"},
        {"the last digest removed", text.substr(text.find("digest 400 "), 45), "",
         "no digest of the last frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string edited = text;
        ASSERT_NE(edited.find(c.from), std::string::npos);
        edited.replace(edited.find(c.from), c.from.size(), c.to);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << edited;
        const std::string error = Play();
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(taps, 0) << "nothing may play before the check";
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace numerge::platform::testing
