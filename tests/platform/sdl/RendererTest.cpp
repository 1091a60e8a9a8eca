// The renderer on offscreen pictures: blocks in their colours at their places through the scene
// graph's transforms, rounded corners, sibling order, hidden and destroyed subtrees, letterboxing,
// translucency, dimmed unusable buttons, text placement and the steady frame.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "SdlFixture.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIManager.h"
#include "platform/sdl/Png.h"
#include "platform/services/Log.h"

namespace numerge::platform::sdl::testing {
namespace {

// The background tests compare with. It is the page image of BoardScene and also what shows where
// a test's root has no image of its own.
const Color kBoard = Hex("#D8DEE9");
const Color kPage = Hex("#F2EFE9");

// The cells' colour table: remainder of the value by 8, keeping its sign.
Color CellColor(int value) {
    static const char* table[] = {"#F94144", "#E97015", "#F8961E", "#FA835D",
                                  "#F9C74F", "#90BE6D", "#43AA8B", "#4D908E"};
    const int key = value % 8;
    return Hex(key < 0 ? "#8E7DBE" : table[key]);
}

// Twelve values dealt out by cell index modulo 12, so cell 12 shows 1 again. They reach every
// table entry, the negative colour and a negative multiple of 8.
const int kValues[] = {1, 2, 3, 4, 5, 6, 7, 8, -3, 16, 9, -8};

// A play-screen-like page: a board of 49 rounded cells, 130 wide on a 140 grid, centred at
// (540, 1110), each with its number.
struct BoardScene {
    // The scene holds the tree through root; board and cells are plain pointers into it and are
    // good only while those nodes live.
    std::unique_ptr<Node> root = std::make_unique<Node>("page");
    Node* board = nullptr;
    std::vector<Node*> cells;
    BoardScene() {
        // Positions are those of a node's centre, relative to its parent's centre. At (540, 960)
        // the page of 1080 x 1920 covers the design exactly.
        root->SetLocalPosition({540, 960});
        root->SetSize({1080, 1920});
        root->AddImage(kPage);
        board = root->CreateChild("board");
        // 150 below the page's centre, so the board's centre lies at y 960 + 150 = 1110.
        board->SetLocalPosition({0, 150});
        board->SetSize({1000, 1000});
        board->AddImage(kBoard, 30);
        for (int i = 0; i < 49; ++i) {
            Node* cell = board->CreateChild("cell" + std::to_string(i));
            // Column is i % 7 and row is i / 7, running from -420 to +420 so that the grid is
            // centred on the board. Cell 8 is in column 1, row 1, at (-280, -280).
            cell->SetLocalPosition(
                {-420.0f + 140.0f * static_cast<float>(i % 7), -420.0f + 140.0f * static_cast<float>(i / 7)});
            cell->SetSize({130, 130});
            const int v = kValues[i % std::size(kValues)];
            cell->AddImage(CellColor(v), 18);
            cell->SetText(std::to_string(v));
            cell->Text()->color = Hex("#FFFFFF");
            cell->Text()->fontSize = 56;
            cells.push_back(cell);
        }
    }
    // The same grid in design coordinates: 540 - 420 = 120 and 1110 - 420 = 690, so cell 48 is
    // centred at (960, 1530). It must change together with the positions set in the constructor.
    static Vec2 CellCentre(int i) {
        return {120.0f + 140.0f * static_cast<float>(i % 7), 690.0f + 140.0f * static_cast<float>(i / 7)};
    }
};

class RendererTest : public SdlTest {};

TEST_F(RendererTest, BoardCellsShowTheirTableColoursAtTheirAnchorsWithRoundedCornersAtEverySize) {
    // The second size is exactly half the first. The sample points are design coordinates, so the
    // same checks serve both.
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        BoardScene scene;
        MakeScreen(w, h).Draw(scene.root.get());
        for (int i = 0; i < 49; ++i) {
            const Vec2 c = BoardScene::CellCentre(i);
            const int v = kValues[i % std::size(kValues)];
            // Left of the centre, clear of the number.
            EXPECT_TRUE(Near(At({c.x - 45, c.y}), CellColor(v))) << "cell " << i << " value " << v;
            // A cell reaches 65 from its centre and the next begins at 75, so 70 is the middle of
            // the gap. Right of the last column it is x 1030, still on the board, which ends at
            // 1040.
            EXPECT_TRUE(Near(At({c.x + 70, c.y}), kBoard)) << "gap right of cell " << i;
            // The corner's circle has its centre 47 in from the cell's centre and radius 18. The
            // point at 63, 63 is about 22.6 from it, so the board must show there.
            EXPECT_TRUE(Near(At({c.x - 63, c.y - 63}), kBoard)) << "rounded corner of cell " << i;
            EXPECT_TRUE(Near(At({c.x - 60, c.y}), CellColor(v))) << "edge of cell " << i;
        }
        // The page, the board and 49 cells.
        EXPECT_EQ(screen->GetRenderer().LastStats().blocks, 51);
        EXPECT_EQ(screen->GetRenderer().LastStats().texts, 49);
        // The screen is a member of the fixture while the scene ends with this loop round, so the
        // screen is dropped first.
        screen.reset();
    }
}

TEST_F(RendererTest, SliversAndEmptyPicturesDrawWithoutFault) {
    BoardScene scene;
    // At 1 x 1 the scale is 1/1920 and a cell is under a tenth of a pixel wide. Nothing is asked
    // of the pixels; the node count shows that the whole tree was still walked.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2000}, std::pair{2000, 3}}) {
        MakeScreen(w, h).Draw(scene.root.get());
        EXPECT_EQ(screen->GetRenderer().LastStats().nodes, 51) << w << "x" << h;
        screen.reset();
    }
}

TEST_F(RendererTest, ChildrenDrawInSiblingOrderAndHiddenOrDestroyedSubtreesAreSkipped) {
    MakeScreen(1080, 1920);
    // The root has no image, so wherever a child is left out the page colour shows.
    Node root("root");
    root.SetLocalPosition({540, 960});
    Node* under = root.CreateChild("under");
    under->SetSize({200, 200});
    under->AddImage(Hex("#FF0000"));
    Node* over = root.CreateChild("over");
    over->SetSize({100, 100});
    over->AddImage(Hex("#0000FF"));
    Node* hidden = root.CreateChild("hidden");
    hidden->SetLocalPosition({300, 0});
    hidden->SetActive(false);
    // This node is active itself; it must be skipped because its parent is not.
    Node* inHidden = hidden->CreateChild("inHidden");
    inHidden->SetSize({100, 100});
    inHidden->AddImage(Hex("#00FF00"));
    Node* gone = root.CreateChild("gone");
    gone->SetLocalPosition({-300, 0});
    gone->SetSize({100, 100});
    gone->AddImage(Hex("#00FF00"));
    // No game frame runs between this and the draw, so a destroyed node has to be missing from the
    // very next picture.
    Destroy(gone);

    screen->Draw(&root);
    EXPECT_TRUE(Near(At({540, 960}), Hex("#0000FF")));
    // 80 from the centre is beyond the upper block's half-width of 50 and within the lower one's
    // 100.
    EXPECT_TRUE(Near(At({540 - 80, 960}), Hex("#FF0000")));
    EXPECT_TRUE(Near(At({840, 960}), kPage));
    EXPECT_TRUE(Near(At({240, 960}), kPage));

    // First among its siblings means drawn first, so the larger red block now covers it whole.
    over->SetAsFirstSibling();
    screen->Draw(&root);
    EXPECT_TRUE(Near(At({540, 960}), Hex("#FF0000")));
}

TEST_F(RendererTest, ScaleAndRotationOfParentsPlaceBlocksWhereTheSceneGraphPutsThem) {
    MakeScreen(1080, 1920);
    Node root("root");
    root.SetLocalPosition({540, 960});
    Node* arm = root.CreateChild("arm");
    // Rotation and scale sit on the parent only, so the bar gets both through the chain of
    // transforms.
    arm->SetRotation(90);
    arm->SetScale(0.5f);
    Node* bar = arm->CreateChild("bar");
    bar->SetLocalPosition({400, 0});  // half of it, turned a quarter clockwise: 200 below the centre
    bar->SetSize({600, 60});          // drawn 300 x 30, standing upright
    // At half scale the radius is drawn as 5. The corner points below lie inside the 15 x 150
    // half-box but about 6.5 from the corner circle's centre, so a square corner would paint them.
    bar->AddImage(Hex("#123456"), 10);
    screen->Draw(&root);
    // The scene graph's own answer is checked first, which tells a wrong transform from a wrong
    // drawing.
    const Vec2 w = bar->WorldPosition();
    EXPECT_NEAR(w.x, 540, 0.01);
    EXPECT_NEAR(w.y, 1160, 0.01);
    EXPECT_TRUE(Near(At(w), Hex("#123456")));
    EXPECT_TRUE(Near(At({w.x, w.y + 130}), Hex("#123456")));  // along the upright bar
    EXPECT_TRUE(Near(At({w.x + 40, w.y}), kPage));            // across it: beyond its 15 half-width
    EXPECT_TRUE(Near(At({w.x, w.y + 170}), kPage));           // beyond its 150 half-length
    // Its rounded ends are whole: every corner of the upright bar is cut the same way.
    for (Vec2 corner :
         {Vec2{-14.6f, -149.6f}, Vec2{14.6f, -149.6f}, Vec2{-14.6f, 149.6f}, Vec2{14.6f, 149.6f}})
        EXPECT_TRUE(Near(At(w + corner), kPage)) << corner.x << "," << corner.y;

    // A square turned by 45 degrees stands on its corner.
    arm->SetActive(false);
    // Half the diagonal is about 141, so points 130 straight out are inside. The points at 90, 90
    // would be inside the unturned square, but turned they are outside, since 90 + 90 is more than
    // 141.
    Node* diamond = root.CreateChild("diamond");
    diamond->SetSize({200, 200});
    diamond->SetRotation(45);
    diamond->AddImage(Hex("#654321"), 8);
    screen->Draw(&root);
    EXPECT_TRUE(Near(At({540, 960 - 130}), Hex("#654321")));
    EXPECT_TRUE(Near(At({540 + 130, 960}), Hex("#654321")));
    EXPECT_TRUE(Near(At({540 + 90, 960 - 90}), kPage));
    EXPECT_TRUE(Near(At({540 - 90, 960 + 90}), kPage));
}

TEST_F(RendererTest, WiderWindowsAreLetterboxedAndTheDesignClipsItsContent) {
    MakeScreen(1000, 900);  // wider than the design: scaled by height, bars left and right
    Node root("root");
    root.SetLocalPosition({540, 960});
    Node* wide = root.CreateChild("wide");
    // Reaches far past both sides of the 1080 wide design, so only clipping can keep it out of the
    // bars.
    wide->SetSize({3000, 200});
    wide->AddImage(Hex("#00AA00"));
    screen->Draw(&root);
    const Viewport v = screen->CurrentViewport();
    EXPECT_NEAR(v.scale, 900.0f / 1920.0f, 1e-5);
    // The design is drawn 1080 * 0.46875 = 506.25 pixels wide, which leaves about 246.9 on each
    // side. Two pixels back from that edge is safely within the left bar.
    const int barRight = static_cast<int>(v.offsetX) - 2;
    EXPECT_GT(barRight, 0);
    const Color letterbox = PixelAt(Picture(), barRight, 450);
    EXPECT_FALSE(Near(letterbox, Hex("#00AA00")));  // the block does not spill into the bars
    EXPECT_FALSE(Near(letterbox, kPage));
    EXPECT_TRUE(Near(PixelAt(Picture(), 500, 450), Hex("#00AA00")));
    // Row 100 is about 213 in the design, above the block's top edge at 860.
    EXPECT_TRUE(Near(PixelAt(Picture(), 500, 100), kPage));
}

TEST_F(RendererTest, TheBarsTakeTheColourOfTheScreenTheyFrame) {
    MakeScreen(1000, 900);  // bars left and right
    // The forms' root as the manager builds it: groups, forms, their backdrops.
    Node root("UIRoot");
    root.SetLocalPosition({540, 960});
    root.SetSize({1080, 1920});
    Node* window = root.CreateChild("UIWindow");
    Node* pop = root.CreateChild("UIPop");
    Node* play = window->CreateChild("PlayUI");
    play->SetSize({1080, 1920});
    play->AddImage(Hex("#F2EFE9"));
    Node* panel = play->CreateChild("panel");  // covers only part of it: no say in the bars
    panel->SetSize({1000, 170});
    panel->AddImage(Hex("#FF0000"));
    EXPECT_EQ(Renderer::BackdropColor(&root, {1080, 1920}, Renderer::kDefaultLetterbox), Hex("#F2EFE9"));
    // A dialog's dimmed backdrop over it darkens the bars as it darkens the screen.
    Node* fail = pop->CreateChild("FailUI");
    fail->SetSize({1080, 1920});
    Node* mask = fail->CreateChild("mask");
    mask->SetSize({1080, 1920});
    mask->AddImage(Hex("#00000080"));
    const Color dimmed = Renderer::BackdropColor(&root, {1080, 1920}, Renderer::kDefaultLetterbox);
    EXPECT_TRUE(Near(dimmed, Color{121, 120, 116, 255}, 2)) << dimmed.ToHex();
    // A dark menu screen: dark bars; nothing at all: the default.
    fail->SetActive(false);
    Node* menu = window->CreateChild("MenuUI");
    menu->SetSize({1080, 1920});
    menu->CreateChild("bg")->SetSize({1080, 1920});
    menu->FindChild("bg")->AddImage(Hex("#1F2933"));
    EXPECT_EQ(Renderer::BackdropColor(&root, {1080, 1920}, Renderer::kDefaultLetterbox), Hex("#1F2933"));
    EXPECT_EQ(Renderer::BackdropColor(nullptr, {1080, 1920}, Renderer::kDefaultLetterbox),
              Renderer::kDefaultLetterbox);
    // Through the screen: the bars beside the forms' own picture are painted so.
    Node* group = UIManager::UIRoot()->Child(0);
    Node* screenForm = group->CreateChild("StartUI");
    screenForm->SetSize({1080, 1920});
    screenForm->AddImage(Hex("#336699"));
    ASSERT_TRUE(screen->DrawIfChanged());
    const int bar = static_cast<int>(screen->CurrentViewport().offsetX) - 2;
    ASSERT_GT(bar, 0);
    EXPECT_TRUE(Near(PixelAt(Picture(), bar, 450), Hex("#336699")));
    Destroy(screenForm);
}

TEST_F(RendererTest, TranslucentRoundedBlocksBlendOnceAcrossTheirTiles) {
    MakeScreen(1080, 1920);
    Node root("root");
    root.SetLocalPosition({540, 960});
    root.SetSize({1080, 1920});
    root.AddImage(Hex("#FFFFFF"));
    Node* dim = root.CreateChild("dim");
    dim->SetSize({400, 300});
    // The last pair of digits is the opacity: 0x80 is 128 of 255, which leaves 127 of the white
    // underneath. A place painted twice by overlapping tiles would come out near 63.
    dim->AddImage(Hex("#00000080"), 40);
    screen->Draw(&root);
    // Rows through the middle column, the side bands and their seams all blend to the same grey.
    const Color expect{127, 127, 127, 255};
    // The block runs from x 340 to 740 and its radius is 40, so the side bands meet the middle at
    // 380 and 700. The samples fall on both sides of those seams and just inside the outer edges.
    for (float x : {341.0f, 379.0f, 380.0f, 381.0f, 540.0f, 699.0f, 700.0f, 738.0f})
        EXPECT_TRUE(Near(At({x, 960}), expect, 2)) << "x " << x;
    EXPECT_TRUE(Near(At({540, 811}), expect, 2));
    EXPECT_TRUE(Near(At({341, 811}), Hex("#FFFFFF")));  // outside the rounded corner
}

// Fills are written straight into the software renderer's surface: every byte of the picture is
// what the SDL renderer's own fills make, on surfaces with and without opacity bytes, for the
// letterbox, page, board, cells, translucent blocks over them, scaled and turned blocks and strings.
TEST_F(RendererTest, FillsWrittenIntoTheSurfaceEqualTheRenderersOwnByteForByte) {
    UseBuildAssets();
    BoardScene scene;
    // These three cells take the cases apart from the plain grid: a scaled block, one at a
    // slanting angle and one at a right angle.
    scene.cells[8]->SetScale(0.8f);
    scene.cells[9]->SetRotation(30);
    scene.cells[10]->SetRotation(90);
    Node* dim = scene.root->CreateChild("dim");
    dim->SetSize({600, 500});
    dim->AddImage(Hex("#000000B3"), 40);
    Node* panel = dim->CreateChild("panel");
    panel->SetSize({300, 200});
    panel->AddImage(Hex("#FDF8F0"), 36);
    panel->SetText("Game over");
    Node* glass = scene.root->CreateChild("glass");
    glass->SetLocalPosition({-300, 400});
    glass->SetSize({300, 300});
    // Without a corner radius, and see-through over cells of the board, so plain rectangles are
    // blended too.
    glass->AddImage(Hex("#5E81AC40"));
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, 700, 1000, 32, format);  // letterboxed at the sides
        ASSERT_TRUE(s);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(s);
        ASSERT_TRUE(sdl);
        {
            // The text cache and the renderer use the SDL renderer, so this inner block ends their
            // lives before it is destroyed.
            TextCache text(sdl);
            text.LoadFont(TextCache::DefaultFontCandidates());
            Renderer renderer(sdl, text);
            const Viewport v = Viewport::Fit(700, 1000);
            renderer.SetSurface(s);
            renderer.Draw(scene.root.get(), v);
            // Shows that the direct way was really taken; otherwise the comparison below could be
            // of two pictures made the same way.
            EXPECT_GT(renderer.LastStats().directFills, 50);
            const auto* pixels = static_cast<const Uint8*>(s->pixels);
            // A copy, because the second drawing goes into the same surface. Its size is pitch
            // times height, so the bytes between rows and the unused byte of RGB888 are compared
            // as well.
            const std::vector<Uint8> direct(pixels, pixels + static_cast<size_t>(s->pitch) * s->h);
            // Cleared so that anything the second drawing fails to paint shows as a difference
            // instead of keeping the first picture's pixels.
            SDL_FillRect(s, nullptr, 0);
            renderer.SetSurface(nullptr);  // the renderer fills by itself
            renderer.Draw(scene.root.get(), v);
            EXPECT_EQ(renderer.LastStats().directFills, 0);
            int differ = 0;
            for (size_t i = 0; i < direct.size(); ++i) differ += direct[i] != pixels[i];
            EXPECT_EQ(differ, 0);
            // Two empty pictures would be equal too, so one known pixel is checked: 40 up and left
            // of the centre of cell 0, inside the cell and clear of its number.
            const Vec2 cell = v.ToPixels({80, 650});
            EXPECT_TRUE(
                Near(PixelAt(s, static_cast<int>(cell.x), static_cast<int>(cell.y)), CellColor(kValues[0])));
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(s);
    }
}

// A window whose renderer queues its draws (SDL_RENDER_BATCHING) shows the same picture as one drawn
// by the renderer alone: what is queued is drawn before anything is written into the surface.
TEST_F(RendererTest, ABatchingWindowRendererShowsTheSamePicture) {
    // SDL reads the hint when a renderer is created, so it is set before the window opens. It is
    // taken back before the first check that can leave the test, and before the comparison screen
    // is made.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    WindowOptions wo;
    wo.width = 360;
    wo.height = 640;
    std::string error;
    auto display = Display::OpenWindow(wo, error);
    SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
    ASSERT_TRUE(display) << error;
    UseBuildAssets();
    Screen window(std::move(display));
    MakeScreen(360, 640);
    screen->GetRenderer().SetSurface(nullptr);  // the reference: the renderer fills by itself
    BoardScene scene;
    Node* panel = scene.root->CreateChild("panel");  // opaque, over cells and their numbers
    panel->SetSize({600, 400});
    panel->AddImage(Hex("#FDF8F0"), 36);
    window.Draw(scene.root.get());
    screen->Draw(scene.root.get());
    // Many fills must have gone straight to the surface, since mixing those with queued draws is
    // what could put things in the wrong order.
    EXPECT_GT(window.GetRenderer().LastStats().directFills, 50);
    SDL_Surface* a = SDL_GetWindowSurface(window.GetDisplay().Window());
    SDL_Surface* b = Picture();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    int differ = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            // Compared channel by channel through PixelAt, leaving the opacity out.
            const Color pa = PixelAt(a, x, y), pb = PixelAt(b, x, y);
            differ += pa.r != pb.r || pa.g != pb.g || pa.b != pb.b;
        }
    EXPECT_EQ(differ, 0);
}

TEST_F(RendererTest, ButtonsThatCannotBeUsedAreDimmed) {
    MakeScreen(1080, 1920);
    Node root("root");
    root.SetLocalPosition({540, 960});
    root.SetSize({1080, 1920});
    root.AddImage(Hex("#FFFFFF"));
    Node* on = root.CreateChild("on");
    on->SetLocalPosition({-200, 0});
    on->SetSize({200, 100});
    on->AddImage(Hex("#5E81AC"), 20);
    on->AddButton([] {});
    Node* off = root.CreateChild("off");
    off->SetLocalPosition({200, 0});
    off->SetSize({200, 100});
    off->AddImage(Hex("#5E81AC"), 20);
    off->AddButton([] {});
    // The only difference between the two buttons apart from their place.
    off->SetInteractable(false);
    screen->Draw(&root);
    EXPECT_TRUE(Near(At({340, 960}), Hex("#5E81AC")));
    // 200/255 of the colour at half opacity over white.
    const Color base = Hex("#5E81AC");
    // Whole-number division at each step: 0x5E is 94, then 94 * 200 / 255 = 73, then 73 * 128 /
    // 255 = 36, and with 127 of the white the result is 163. The tolerance of 3 below allows for
    // rounding at other steps.
    auto dimmed = [](uint8_t c) {
        return static_cast<uint8_t>((c * 200 / 255) * 128 / 255 + 255 * 127 / 255);
    };
    EXPECT_TRUE(Near(At({740, 960}), Color{dimmed(base.r), dimmed(base.g), dimmed(base.b), 255}, 3));
}

// Dark pixels inside a box of the picture, and the mean x of them.
struct Ink {
    int count = 0;
    double meanX = 0;
};
// The right and bottom limits are left out of the box. Dark is judged by the red channel alone,
// which is enough for black text on a white page.
Ink InkIn(SDL_Surface* s, int x0, int y0, int x1, int y1) {
    Ink ink;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (PixelAt(s, x, y).r < 100) {
                ++ink.count;
                sum += x;
            }
    // With no dark pixel the mean stays 0 instead of dividing by zero.
    if (ink.count) ink.meanX = sum / ink.count;
    return ink;
}

TEST_F(RendererTest, TextIsDrawnInsideItsNodeAlignedAndColoured) {
    // Without a font every ink count would be 0, so the test stops here rather than failing in
    // each case below.
    ASSERT_TRUE(MakeScreen(1080, 1920).Text().HasFont());
    struct Case {
        TextAlign align;
        double minMean, maxMean;  // where the ink's centre lies in a node from 140 to 940
    };
    // The ranges are wide because the width of the string depends on the font found. They do not
    // overlap, so one alignment cannot pass for another.
    for (const Case& c : {Case{TextAlign::Left, 140, 400}, Case{TextAlign::Center, 440, 640},
                          Case{TextAlign::Right, 680, 940}}) {
        Node root("root");
        root.SetLocalPosition({540, 960});
        root.SetSize({1080, 1920});
        root.AddImage(Hex("#FFFFFF"));
        Node* label = root.CreateChild("label");
        label->SetSize({800, 100});
        label->SetText("Score 12345");
        label->Text()->align = c.align;
        label->Text()->color = Hex("#000000");
        screen->Draw(&root);
        // Exactly the label's box: 800 x 100 around (540, 960).
        const Ink inside = InkIn(Picture(), 140, 910, 940, 1010);
        EXPECT_GT(inside.count, 300);
        EXPECT_GE(inside.meanX, c.minMean);
        EXPECT_LE(inside.meanX, c.maxMean);
        // Above and below the label there must be no ink at all, beyond a margin of 10 pixels that
        // is not looked at.
        EXPECT_EQ(InkIn(Picture(), 0, 0, 1080, 900).count, 0);
        EXPECT_EQ(InkIn(Picture(), 0, 1020, 1080, 1920).count, 0);
    }
    // A coloured text keeps its colour.
    Node root("root");
    root.SetLocalPosition({540, 960});
    Node* label = root.CreateChild("label");
    label->SetSize({800, 200});
    // Cyrillic, Chinese and Korean in one string.
    label->SetText("ЖЖЖ 得分 점수");
    // Large letters have strokes thick enough for plenty of solid red; the softened edges mix with
    // the page and mostly fall outside the tolerance.
    label->Text()->fontSize = 120;
    label->Text()->color = Hex("#D00000");
    screen->Draw(&root);
    int red = 0;
    for (int y = 860; y < 1060; ++y)
        for (int x = 140; x < 940; ++x)
            if (Near(PixelAt(Picture(), x, y), Hex("#D00000"), 8)) ++red;
    EXPECT_GT(red, 2000);
}

TEST_F(RendererTest, SteadyFramesReuseTheirTexturesAndAllocateNothing) {
    BoardScene scene;
    MakeScreen(540, 960).Draw(scene.root.get());
    const uint64_t made = screen->Text().TexturesMade();
    EXPECT_GT(made, 0u);
    {
        AllocationCounter counter;
        screen->Draw(scene.root.get());
        screen->Draw(scene.root.get());
        EXPECT_EQ(counter.Count(), 0);
    }
    {
        // The counter sees an allocation made while it counts.
        const std::string shown = scene.cells[2]->GetText();
        AllocationCounter counter;
        scene.cells[2]->SetText(std::string(64, '7'));
        EXPECT_GT(counter.Count(), 0);
        scene.cells[2]->SetText(shown);
    }
    EXPECT_EQ(screen->Text().TexturesMade(), made);

    // A cell that changes its number makes one new string; a cell scaled at rest renders its string
    // once at the size it is shown, and draws it from the cache ever after.
    scene.cells[3]->SetText("42");
    scene.cells[4]->SetScale(0.8f);
    screen->Draw(scene.root.get());
    EXPECT_EQ(screen->Text().TexturesMade(), made + 2);
    scene.cells[3]->SetText("43");
    scene.cells[3]->SetText("42");
    scene.cells[4]->SetScale(1.0f);
    screen->Draw(scene.root.get());
    scene.cells[4]->SetScale(0.8f);
    screen->Draw(scene.root.get());
    EXPECT_EQ(screen->Text().TexturesMade(), made + 2);
}

// A zoom renders no string at the sizes it passes through (the string at rest is stretched while a
// tween changes its scale); once the scale rests the string is drawn at its exact size, as a picture
// drawn afresh shows it.
TEST_F(RendererTest, AStringBeingScaledIsRenderedOnlyOnceItRestsAtItsExactSize) {
    BoardScene scene;
    Screen& shown = MakeScreen(1080, 1920);
    std::vector<SDL_Rect> areas;
    const auto draw = [&] {
        shown.GetRenderer().DrawChanges(scene.root.get(), shown.CurrentViewport(), areas);
    };
    draw();
    const uint64_t before = shown.Text().TexturesMade();
    DoScale(scene.cells[5], 1.6f, 0.5f)->SetEase(Ease::Linear);  // 56 px to 90 px
    int frames = 0;
    for (; frames < 60 && TweenEngine::ActiveCount() > 0; ++frames) {
        harness->Frame();
        if (TweenEngine::ActiveCount() > 0) {
            draw();
            EXPECT_EQ(shown.Text().TexturesMade(), before)
                << "frame " << frames << ": stretched, not rendered";
        }
    }
    EXPECT_GE(frames, 25);
    draw();  // at rest now
    EXPECT_EQ(shown.Text().TexturesMade(), before + 1) << "the exact size, once";
    EXPECT_FALSE(areas.empty()) << "and drawn again";
    draw();
    EXPECT_TRUE(areas.empty());
    EXPECT_EQ(shown.Text().TexturesMade(), before + 1);

    std::string error;
    Screen fresh(Display::Offscreen(1080, 1920, error));
    fresh.Draw(scene.root.get());
    SDL_Surface* a = shown.GetDisplay().Surface();
    SDL_Surface* b = fresh.GetDisplay().Surface();
    int differing = 0;
    for (int y = 0; y < a->h; ++y)
        differing += std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                                 static_cast<const Uint8*>(b->pixels) + y * b->pitch, a->w * 4) != 0;
    EXPECT_EQ(differing, 0) << "rows that differ from the picture drawn afresh";
}

TEST_F(RendererTest, AClockTickingForHoursKeepsTheTextCacheWithinItsBudget) {
    MakeScreen(540, 960);
    // A cache of its own with small limits, 384 strings and 256 KiB of textures, on the screen's
    // renderer.
    TextCache cache(screen->GetDisplay().Renderer(), 384, 256 * 1024);
    ASSERT_TRUE(cache.LoadFont(TextCache::DefaultFontCandidates()));
    const Color ink = Hex("#222222");
    // Steps of 7 seconds give 1543 different strings, because the clock repeats only after 6000
    // seconds and that is not a multiple of 7. That is far more than the cache may hold.
    for (int second = 0; second < 3 * 3600; second += 7) {
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d", second / 60 % 100, second % 60);
        ASSERT_NE(cache.Get(clock, 40, false, 0, TextAlign::Center, ink), nullptr);
        EXPECT_LE(cache.TextureBytes(), 256u * 1024);
    }
    // The two bounds show that old strings go piece by piece: the cache is not simply emptied, and
    // it is the byte budget that holds it down, not the limit of 384.
    EXPECT_GT(cache.Size(), 5u);
    EXPECT_LT(cache.Size(), 384u);
    // The newest string stays cached.
    const uint64_t made = cache.TexturesMade();
    // The last step is second 10794, which is 179 minutes and 54 seconds; with the minutes taken
    // modulo 100 the clock reads 79:54. The other arguments match the loop's, so it is the same
    // request.
    cache.Get("79:54", 40, false, 0, TextAlign::Center, ink);
    EXPECT_EQ(cache.TexturesMade(), made);
}

TEST_F(RendererTest, TheTextCacheIsSizedToTheWindowAndShrinksWithIt) {
    MakeScreen(1080, 1920);
    TextCache& cache = screen->Text();
    // Two bytes for each pixel of the window.
    EXPECT_EQ(cache.ByteBudget(), 1080u * 1920 * 2);
    const Color ink = Hex("#222222");
    for (int i = 0; i < 120; ++i)
        ASSERT_NE(cache.Get("string " + std::to_string(i), 90, true, 0, TextAlign::Center, ink), nullptr);
    // Measured rather than assumed, since the size of the textures depends on the font.
    const size_t full = cache.TextureBytes();
    cache.SetByteBudget(full / 4);
    // Checked with no Get in between, so lowering the budget must itself throw strings out at
    // once.
    EXPECT_LE(cache.TextureBytes(), full / 4);
    // Shrinking keeps what still fits.
    EXPECT_GT(cache.TextureBytes(), 0u);
    const uint64_t made = cache.TexturesMade();
    cache.Get("string 119", 90, true, 0, TextAlign::Center, ink);  // the newest stays
    EXPECT_EQ(cache.TexturesMade(), made);
}

TEST_F(RendererTest, DrawsOnlyWhenTheSceneChangedOrARedrawIsAsked) {
    MakeScreen(540, 960);
    WriteLayout("Page", R"({"size": [1080, 1920], "image": {"color": "#FFFFFF"},
        "children": [{"name": "txt", "size": [600, 100], "text": {"value": "01:00", "color": "#000000"}}]})");
    UIManager::RegisterForm("Page", [] { return std::make_unique<UIFormLogic>(); });
    int id = UIManager::OpenUIForm("Page", "UIWindow", false);
    // The form has just opened, so the first picture is due; the second call finds nothing new.
    EXPECT_TRUE(screen->DrawIfChanged());
    EXPECT_FALSE(screen->DrawIfChanged());
    Node* clock = UIManager::GetUIForm(id)->Find("txt");
    clock->SetText("00:59");
    EXPECT_TRUE(screen->DrawIfChanged());
    EXPECT_FALSE(screen->DrawIfChanged());
    clock->SetText("00:59");  // set again to what it shows, as a clock does every frame
    clock->SetLocalPosition(clock->LocalPosition());
    EXPECT_FALSE(screen->DrawIfChanged());
    // The scene is as it was, so only the request can cause this picture.
    screen->RequestRedraw();
    EXPECT_TRUE(screen->DrawIfChanged());
    // One for the opening, one for the new text and one for the request; the calls that returned
    // false are not counted.
    EXPECT_EQ(screen->PicturesDrawn(), 3u);
    EXPECT_GT(InkIn(Picture(), 0, 0, 540, 960).count, 50);  // the form's text is in the picture
}

TEST_F(RendererTest, WithoutAnyFontTextsAreLeftOutWithAWarning) {
    // Made before the screen, so messages from its setting up are caught as well.
    LogCapture log;
    MakeScreen(540, 960);
    // A failed load leaves the cache with no font, even if the screen had one: the drawing below
    // has no texts at all.
    EXPECT_FALSE(screen->Text().LoadFont({"/nonexistent/a.ttf", "/nonexistent/b.ttc"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No usable font"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "/nonexistent/b.ttc"));
    BoardScene scene;
    screen->Draw(scene.root.get());
    EXPECT_EQ(screen->GetRenderer().LastStats().texts, 0);
    // Missing texts must not take their blocks with them: page, board and cells are all still
    // drawn.
    EXPECT_EQ(screen->GetRenderer().LastStats().blocks, 51);

    // A missing bundled font falls back to the next candidate, and says so.
    EXPECT_TRUE(screen->Text().LoadFont(
        {"/nonexistent/a.ttc", std::string(NUMERGE_BUILD_ASSETS_DIR) + "/Pellago/Fonts/wqy-microhei.ttc"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "The bundled font is missing"));
}

TEST_F(RendererTest, AMissingPictureStandsInAsABlockAndIsReportedOnce) {
    LogCapture log;
    MakeScreen(540, 960);
    Node root("root");
    root.SetLocalPosition({540, 960});
    Node* icon = root.CreateChild("icon");
    icon->SetSize({200, 200});
    icon->AddImage(Hex("#336699")).sprite = "no_such_picture";
    // Drawn twice, so that a report for every frame would show as a count of 2.
    screen->Draw(&root);
    screen->Draw(&root);
    // The image's own colour fills the place where the picture would be.
    EXPECT_TRUE(Near(At({540, 960}), Hex("#336699")));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no_such_picture"));
}

TEST_F(RendererTest, APictureIsDrawnFromItsPngAndADamagedOneStandsInAsABlockReportedOnce) {
    LogCapture log;
    MakeScreen(540, 960);
    const std::filesystem::path sprites = AssetsFolder() / "Pellago/Sprites";
    std::filesystem::create_directories(sprites);
    // Left half red, right half blue, drawn untinted (a white image).
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect left{0, 0, 4, 8}, right{4, 0, 4, 8};
    SDL_FillRect(picture, &left, SDL_MapRGBA(picture->format, 255, 0, 0, 255));
    SDL_FillRect(picture, &right, SDL_MapRGBA(picture->format, 0, 0, 255, 255));
    std::string why;
    ASSERT_TRUE(SavePng(picture, (sprites / "halves.png").string(), why)) << why;
    SDL_FreeSurface(picture);
    std::ifstream whole(sprites / "halves.png", std::ios::binary);
    // The extra parentheses around the first argument are needed: without them this line would
    // declare a function instead of a string.
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // Half of a sound file still starts with the PNG signature, so this one fails further in than
    // the text file below.
    std::ofstream(sprites / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(sprites / "text.png") << "not a picture\n";

    Node root("root");
    root.SetLocalPosition({540, 960});
    const char* names[] = {"halves", "cut", "text"};
    for (int i = 0; i < 3; ++i) {
        Node* icon = root.CreateChild(names[i]);
        // The icons are centred at x 240, 540 and 840.
        icon->SetLocalPosition({-300.0f + 300.0f * static_cast<float>(i), 0});
        icon->SetSize({200, 200});
        // White leaves the picture's colours as they are; the grey is what must appear as a block
        // for the two that cannot be read.
        icon->AddImage(Hex(i == 0 ? "#FFFFFF" : "#808080")).sprite = names[i];
    }
    screen->Draw(&root);
    screen->Draw(&root);
    // The first icon covers x 140 to 340, so 190 and 290 are the middles of its halves, away from
    // the join where stretching 8 pixels could mix red with blue.
    EXPECT_TRUE(Near(At({190, 960}), Hex("#FF0000"), 8));
    EXPECT_TRUE(Near(At({290, 960}), Hex("#0000FF"), 8));
    EXPECT_TRUE(Near(At({540, 960}), Hex("#808080")));
    EXPECT_TRUE(Near(At({840, 960}), Hex("#808080")));
    // One warning for each unreadable file over both drawings, and none for the sound one.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'cut'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'text'"));
}

}  // namespace
}  // namespace numerge::platform::sdl::testing
