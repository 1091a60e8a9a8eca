// The colour palette as the player meets it: named on the command line, drawn on the board, the
// queue and the start screen's preview, remembered for the next start, switched at once.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "core/NodeColors.h"
#include "core/PlayUIForm.h"
#include "flow/PaletteSetting.h"
#include "platform/services/Config.h"
#include "screens/StartUIForm.h"

namespace numerge::flow::testing {
namespace {

using core::Palette;
using platform::Color;

class PaletteFlowTest : public GameTest {
protected:
    void TearDown() override {
        GameTest::TearDown();
        platform::Config::Clear();
    }
    GameOptions Options() const {
        GameOptions o;
        o.seed = 99;
        o.language = "English";
        return o;
    }
    void ToPlayScreen() {
        ASSERT_TRUE(ToFirstForm());
        if (platform::UIManager::GetUIForm("GuideUI")) PassTutorial();
        ASSERT_TRUE(harness->Press("StartGame"));
        ASSERT_NE(Play(), nullptr);
        if (harness->IsVisible("guideMask")) PassGuide();
    }
    static void ExpectTile(const core::NumberNode& t, Color back, Color ink) {
        platform::Node* n = t.GetNode();
        platform::Node* b =
            n->Find("backImage") ? n->Find("backImage") : n;  // the preview's tiles are their own backing
        EXPECT_EQ(b->Image()->color, back) << n->Name() << " = " << t.Value();
        EXPECT_EQ(n->Find("txt_value")->Text()->color, ink) << n->Name() << " = " << t.Value();
    }
    // Every tile and digit colour on the play screen and the start screen's preview, against a palette.
    static void ExpectDrawnIn(Palette palette) {
        const core::PaletteTable& table = core::PaletteTableOf(palette);
        auto tile = [&](int v) {
            return *Color::Parse(table.tiles[static_cast<size_t>(core::ColorIndex(v))]);
        };
        auto digit = [&](int v) {
            return *Color::Parse(table.digits[static_cast<size_t>(core::ColorIndex(v))]);
        };
        ASSERT_TRUE(Play() != nullptr || platform::UIManager::GetUIForm("StartUI") != nullptr);
        if (core::PlayUIForm* play = Play()) {
            EXPECT_EQ(play->NodeMap().size(), 49u);
            for (const auto& [pos, cell] : play->NodeMap()) {
                const int v = cell->Value();
                platform::Node* n = cell->GetNode();
                EXPECT_EQ(n->Image()->color, tile(v)) << pos.ToString() << " = " << v;
                EXPECT_EQ(n->Find("txt_num")->Text()->color, digit(v)) << pos.ToString() << " = " << v;
            }
            for (const auto& t : play->NumberQueue()) ExpectTile(*t, tile(t->Value()), digit(t->Value()));
        }
        if (auto* start = dynamic_cast<screens::StartUIForm*>(platform::UIManager::GetUIForm("StartUI")))
            for (const auto& t : start->NumberList()) ExpectTile(t, tile(t.Value()), digit(t.Value()));
    }
};

TEST_F(PaletteFlowTest, ChosenOnTheCommandLineDrawnAndRemembered) {
    platform::Config::Set("palette", "colorblind");
    Boot(Options());
    ToPlayScreen();
    ExpectDrawnIn(Palette::Colorblind);
    Stop();

    platform::Config::Clear();  // the next start names no palette: the remembered one is used
    Boot(Options());
    ToPlayScreen();
    ExpectDrawnIn(Palette::Colorblind);

    ChoosePalette(Palette::Contrast);  // as the menu does: at once, on the open screen
    ExpectDrawnIn(Palette::Contrast);
    ASSERT_TRUE(harness->Press("BackMenuUI"));
    ExpectDrawnIn(Palette::Contrast);
    Stop();
    Boot(Options());
    ASSERT_TRUE(ToFirstForm());
    EXPECT_EQ(core::CurrentPalette(), Palette::Contrast);
}

TEST_F(PaletteFlowTest, AnUnknownNameWarnsAndTakesTheDefault) {
    platform::Config::Set("palette", "colorblind");
    Boot(Options());
    ASSERT_TRUE(ToFirstForm());
    Stop();
    for (const char* name : {"rainbow", ""}) {
        SCOPED_TRACE(name);
        platform::Config::Set("palette", name);
        platform::LogCapture log;
        Boot(Options());
        ToPlayScreen();
        EXPECT_TRUE(
            log.Contains(platform::LogLevel::Warning, std::string("Unknown colour palette '") + name + "'"));
        EXPECT_EQ(core::CurrentPalette(), Palette::Default);
        ExpectDrawnIn(Palette::Default);
        Stop();
    }
}

}  // namespace
}  // namespace numerge::flow::testing
