// The real game drawn offscreen by the SDL renderer: the tutorial, the start screen, the play screen
// at rest and in the middle of a merge, and every dialog over the dimmed play screen. The pictures
// are checked against the scene: blocks in the cells' table colours at the board anchors, dialog
// panels in their colours with their texts inked, the play screen dimmed beneath them.

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "SdlFixture.h"
#include "automation/ScriptRunner.h"
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "flow/GameHost.h"
#include "persistence/DataManagerPool.h"
#include "platform/sdl/Png.h"
#include "platform/services/Log.h"

namespace numerge::platform::sdl::testing {
namespace {

Color Over(Color top, Color under) {
    auto mix = [&](uint8_t t, uint8_t u) {
        return static_cast<uint8_t>((t * top.a + u * (255 - top.a)) / 255);
    };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

struct Cell {
    int row, col, value;
};

class GameScreensTest : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        MakeScreen(1080, 1920);
        flow::GameOptions o;
        o.dataDir = harness->DataDir();
        o.assetsDir = NUMERGE_BUILD_ASSETS_DIR;
        o.seed = 7;
        o.language = "English";
        host = std::make_unique<flow::GameHost>(o);
        host->Boot();
        ASSERT_TRUE(host->RunUntilFirstForm([this] { harness->Frame(); }, 600));
        runner = std::make_unique<automation::ScriptRunner>(out, err, [this] { harness->Frame(); });
        core::GlobalCtr::I().AdTimer = 600;  // no interstitial in the way
    }
    void TearDown() override {
        runner.reset();
        if (host) host->Shutdown();
        host.reset();
        SdlTest::TearDown();
    }
    void Run(const std::string& lines) {
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);)
            ASSERT_EQ(runner->RunLine(line), automation::ScriptRunner::Outcome::Continue)
                << line << ": " << err.str();
    }
    // Draws the forms; with NUMERGE_SDL_TEST_PICTURES=DIR each picture is also kept there as a PNG.
    void Draw() {
        harness->Frame();
        screen->Draw();
        if (const char* dir = std::getenv("NUMERGE_SDL_TEST_PICTURES")) {
            const std::string name = std::string(dir) + "/" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                                     std::to_string(++m_pictures) + ".png";
            std::string why;
            EXPECT_TRUE(SavePng(Picture(), name, why)) << why;
        }
    }
    int m_pictures = 0;
    UIFormLogic* Form(const std::string& name) {
        UIFormLogic* f = UIManager::GetUIForm(name);
        return f && f->IsOpen() ? f : nullptr;
    }
    core::GlobalMgr* Mgr() { return persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>(); }

    // The picture inside a node, left of its centre (clear of a centred label).
    Color Inside(const Node* n, float along = -0.35f) {
        return At(n->WorldPosition() + Vec2{n->Size().x * n->WorldScale() * along, 0});
    }
    // Pixels in the node's rectangle that differ clearly from `ground`: its text's ink.
    int Ink(const Node* n, Color ground) {
        const Vec2 c = n->WorldPosition(), s = n->Size() * n->WorldScale();
        int ink = 0;
        for (int y = static_cast<int>(c.y - s.y / 2); y < static_cast<int>(c.y + s.y / 2); ++y)
            for (int x = static_cast<int>(c.x - s.x / 2); x < static_cast<int>(c.x + s.x / 2); ++x)
                if (x >= 0 && y >= 0 && x < 1080 && y < 1920 && !Near(PixelAt(Picture(), x, y), ground, 60))
                    ++ink;
        return ink;
    }
    // Every visible text of the subtree is inked on the picture (over its own block, or `ground`).
    void ExpectTextsInked(const Node* n, Color ground) {
        if (!n->ActiveSelf()) return;
        if (n->Image() && n->Image()->color.a == 255) ground = n->Image()->color;
        if (const TextWidget* t = n->Text(); t && !t->text.empty() && t->text != " " && t->color.a > 0) {
            EXPECT_GT(Ink(n, ground), 15) << "text '" << t->text << "' of " << n->Name();
        }
        for (const auto& c : n->Children()) ExpectTextsInked(c.get(), ground);
    }

    // The board's 49 cells, each in its table colour at its anchor, except the skipped positions.
    void ExpectBoardAtAnchors(const std::set<std::pair<int, int>>& skip = {}, Color veil = {0, 0, 0, 0}) {
        auto* play = dynamic_cast<core::PlayUIForm*>(Form("PlayUI"));
        ASSERT_NE(play, nullptr);
        ASSERT_EQ(play->NodeMap().size(), 49u);
        for (const auto& [pos, cell] : play->NodeMap()) {
            if (skip.count({pos.x, pos.y})) continue;
            const Node* anchor = play->Find("pos_" + std::to_string(pos.x * 7 + pos.y));
            const Color expect = Over(veil, CellColor(cell->Value()));
            EXPECT_TRUE(Near(Inside(anchor), expect, 4))
                << "cell (" << pos.x << "," << pos.y << ") value " << cell->Value();
            if (veil.a == 0) {
                EXPECT_GT(Ink(cell->GetNode(), CellColor(cell->Value())), 15) << "number of the cell";
            }
        }
    }

    // The masks of the open dialogs over the play screen's back button.
    void ExpectDimmed(UIFormLogic* form) {
        const Node* back = Form("PlayUI")->Find("btn_back");
        Color expect = back->Image()->color;
        auto forms = UIManager::OpenForms();
        for (auto it = forms.rbegin(); it != forms.rend(); ++it)
            if (const Node* mask = (*it)->TryFind("mask"); mask && mask->ActiveInHierarchy())
                expect = Over(mask->Image()->color, expect);
        EXPECT_TRUE(Near(At(back->WorldPosition() + Vec2{-80, 0}), expect, 4))
            << "the play screen dimmed beneath " << form->Name();
    }
    // Pixels of the node's rectangle close to a text colour.
    int InkOf(const Node* n, Color ink) {
        const Vec2 c = n->WorldPosition(), s = n->Size() * n->WorldScale();
        int count = 0;
        for (int y = static_cast<int>(c.y - s.y / 2); y < static_cast<int>(c.y + s.y / 2); ++y)
            for (int x = static_cast<int>(c.x - s.x / 2); x < static_cast<int>(c.x + s.x / 2); ++x)
                if (Near(PixelAt(Picture(), x, y), ink, 40)) ++count;
        return count;
    }

    // A dialog centred over the dimmed play screen: its mask over the back button, its panel in its
    // colour, its texts inked.
    void ExpectDialog(const std::string& name) {
        SCOPED_TRACE(name);
        UIFormLogic* dialog = Form(name);
        ASSERT_NE(dialog, nullptr);
        const Node* panel = dialog->Find("panel");
        EXPECT_NEAR(panel->WorldPosition().x, 540, 1);
        ExpectDimmed(dialog);
        const Vec2 corner = panel->WorldPosition() - panel->Size() * 0.5f + Vec2{40, 40};
        EXPECT_TRUE(Near(At(corner), panel->Image()->color, 3));
        ExpectTextsInked(panel, panel->Image()->color);
    }

    // A tap that merges at once: the cell plus the queue's head meets two or more equal neighbours.
    std::optional<std::vector<Cell>> MergingTap() {
        auto* play = dynamic_cast<core::PlayUIForm*>(Form("PlayUI"));
        int board[7][7];
        for (const auto& [pos, cell] : play->NodeMap()) board[pos.x][pos.y] = cell->Value();
        const int head = play->NumberQueue().front()->Value();
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c) {
                const int v = board[r][c] + head;
                if (v <= 0) continue;
                std::vector<Cell> group{{r, c, v}};
                std::set<std::pair<int, int>> seen{{r, c}};
                std::deque<std::pair<int, int>> open{{r, c}};
                while (!open.empty()) {
                    auto [y, x] = open.front();
                    open.pop_front();
                    for (auto [dy, dx] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}}) {
                        const int ny = y + dy, nx = x + dx;
                        if (ny < 0 || nx < 0 || ny > 6 || nx > 6 || seen.count({ny, nx}) ||
                            board[ny][nx] != v)
                            continue;
                        seen.insert({ny, nx});
                        group.push_back({ny, nx, v});
                        open.push_back({ny, nx});
                    }
                }
                if (group.size() >= 3) return group;
            }
        return std::nullopt;
    }

    void ToPlayScreen() {
        Run("press FirstClick\nadvance 1.1\npress SecondClick\nadvance 1.1\npress ThirdClick\nadvance 1.1\n"
            "press StartGame\nadvance 0.5\npress StartGame\nadvance 0.5\n"
            "press NextStep2\npress NextStep3\npress NextStep4\npress NextStep5\npress "
            "HideGuideMask\nadvance 0.5");
        ASSERT_NE(Form("PlayUI"), nullptr);
    }

    std::unique_ptr<flow::GameHost> host;
    std::unique_ptr<automation::ScriptRunner> runner;
    std::ostringstream out, err;
};

TEST_F(GameScreensTest, TheTutorialAndTheStartScreenShowTheirBlocksAndTexts) {
    ASSERT_NE(Form("GuideUI"), nullptr);
    Draw();
    const Node* guideBg = Form("GuideUI")->Find("bg");
    EXPECT_TRUE(Near(At({30, 30}), guideBg->Image()->color));
    const Node* tap = Form("GuideUI")->Find("firstNode2");
    EXPECT_TRUE(Near(Inside(tap), tap->Image()->color));
    ExpectTextsInked(Form("GuideUI")->Root(), guideBg->Image()->color);

    Run("press FirstClick\nadvance 1.1\npress SecondClick\nadvance 1.1\npress ThirdClick\nadvance 1.1\n"
        "press StartGame\nadvance 0.5");
    ASSERT_NE(Form("StartUI"), nullptr);
    Draw();
    UIFormLogic* start = Form("StartUI");
    const Color bg = start->Find("bg")->Image()->color;
    ExpectTextsInked(start->Root(), bg);
    const Node* button = start->Find("btn_start");
    EXPECT_TRUE(Near(Inside(button), button->Image()->color));
    // The board preview: every numbered tile in the table colour of its number.
    int tiles = 0;
    std::function<void(const Node*)> visit = [&](const Node* n) {
        if (!n->ActiveSelf()) return;
        const Node* label = n->FindChild("txt_value");
        if (n->Image() && label && !label->GetText().empty()) {
            const int v = std::stoi(label->GetText());
            EXPECT_TRUE(Near(Inside(n), CellColor(v), 4)) << "tile " << n->Name() << " showing " << v;
            ++tiles;
        }
        for (const auto& c : n->Children()) visit(c.get());
    };
    visit(start->Find("board"));
    EXPECT_EQ(tiles, 49);
}

TEST_F(GameScreensTest, ThePlayScreenAtRestAndInTheMiddleOfAMerge) {
    ToPlayScreen();
    Draw();
    ExpectBoardAtAnchors();
    auto* play = dynamic_cast<core::PlayUIForm*>(Form("PlayUI"));
    ASSERT_EQ(play->NumberQueue().size(), 5u);
    for (const auto& tile : play->NumberQueue())
        EXPECT_TRUE(Near(Inside(tile->GetNode()), CellColor(tile->Value()), 4))
            << "queue tile " << tile->Value();
    ExpectTextsInked(play->Find("statusPanel"), play->Find("statusPanel")->Image()->color);

    // Tap until a tap merges (a tap that does not merge only changes its cell).
    std::optional<std::vector<Cell>> group;
    for (int tries = 0; tries < 20 && !(group = MergingTap()); ++tries) {
        Run("tap 6 " + std::to_string(tries % 7) + "\nadvance 1.5");
    }
    ASSERT_TRUE(group) << "no merging tap in 20 tries";
    const Cell tapped = group->front();
    Run("tap " + std::to_string(tapped.row) + " " + std::to_string(tapped.col) + "\nadvance 0.25");
    ASSERT_TRUE(play->IsHandleNode());
    Draw();
    // The cells of the group are on the move; every other cell stands at its anchor.
    std::set<std::pair<int, int>> moving;
    for (const Cell& c : *group) moving.insert({c.row, c.col});
    ExpectBoardAtAnchors(moving);
    EXPECT_TRUE(Near(Inside(play->Find("pos_" + std::to_string(tapped.row * 7 + tapped.col)), -0.2f),
                     CellColor(tapped.value), 4))
        << "the tapped cell shows its new number";
    ExpectTextsInked(play->Find("statusPanel"), play->Find("statusPanel")->Image()->color);
}

TEST_F(GameScreensTest, EveryDialogStandsCentredOverTheDimmedPlayScreen) {
    ToPlayScreen();
    Run("press ClickRestart\nadvance 0.5");
    Draw();
    ExpectDialog("RestartSureUI");
    Run("press OnCancelClick\nadvance 0.5");

    // The clock runs out below the goal: the fail dialog, then the loading screen of a revive.
    Mgr()->SetTimer(1);
    Run("advance 1.5");
    Draw();
    ExpectDialog("FailUI");
    Run("press OnReviveClick\nadvance 0.1");
    Draw();
    UIFormLogic* loading = Form("LoadingUI");
    ASSERT_NE(loading, nullptr);
    ExpectDimmed(loading);
    const Node* spinner = loading->Find("img_load");
    EXPECT_TRUE(Near(Inside(spinner, 0), spinner->Image()->color, 4));
    const Node* label = loading->Find("txt_loading");
    EXPECT_GT(InkOf(label, label->Text()->color), 50) << "the loading text";
    Run("advance 8");  // the video plays to its end and the run goes on
    ASSERT_EQ(Form("FailUI"), nullptr);

    // Back to the start screen; a saved level one second before its end, above the goal: victory,
    // the shop, the next level's task.
    Run("press BackMenuUI\nadvance 0.5");
    ASSERT_NE(Form("StartUI"), nullptr);
    Mgr()->SetScore(core::GlobalCtr::I().GolaScore() + 100);
    Mgr()->SetTimer(1);
    Run("press StartGame\nadvance 1.5");
    Draw();
    ExpectDialog("VictoryUI");
    Run("press OnShopClick\nadvance 0.5");
    Draw();
    ExpectDialog("ShopUI");
    Run("press ClosePanel\nadvance 0.5\npress OnContinueClick\nadvance 0.5");
    Draw();
    ExpectDialog("TaskUI");
}

}  // namespace
}  // namespace numerge::platform::sdl::testing
