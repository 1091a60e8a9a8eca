/*
 * Checks how board cells, queue tiles and task tiles turn a number into text, colour and
 * visibility. Each view test builds a small node tree by hand, wraps it in the view under test,
 * calls its setter and reads the result back from the nodes. The view takes a raw pointer, so the
 * test's unique_ptr keeps ownership of the tree.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/NodeColors.h"
#include "core/NodeLogic.h"
#include "core/NumberNode.h"
#include "core/TaskNode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UIForm.h"

namespace numerge::core {
namespace {

std::unique_ptr<platform::Node> MakeCell() {
    auto node = std::make_unique<platform::Node>("cell");
    node->AddImage();
    node->CreateChild("txt_num")->AddText();
    return node;
}

// With task set, the tree also gets the number text and a tick that starts inactive, so a tick
// seen active later was switched on by the view.
std::unique_ptr<platform::Node> MakeTile(bool task = false) {
    auto node = std::make_unique<platform::Node>("tile");
    node->CreateChild("backImage")->AddImage();
    node->CreateChild("txt_value")->AddText();
    if (task) {
        node->CreateChild("txt_number")->AddText();
        node->CreateChild("img_complete")->SetActive(false);
    }
    return node;
}

class NodeViewsTest : public ::testing::Test {
protected:
    // The expected hex values are those of the default palette, and the reset puts the current
    // palette back to it between tests.
    void TearDown() override { platform::ProcessReset::RunAll(); }
};

// C++ remainders take the sign of the dividend: 9 % 8 is 1 and shares the colour of 1, while -13 %
// 8 is -5 and gets the one colour for negatives. -8 and -16 leave 0, so they match 0, 8 and 16.
TEST_F(NodeViewsTest, ColourTableKeepsTheSignOfTheRemainder) {
    struct Case {
        int value;
        const char* hex;
    } cases[] = {{0, "#F94144"},  {1, "#E97015"},  {2, "#F8961E"},   {3, "#FA835D"},  {4, "#F9C74F"},
                 {5, "#90BE6D"},  {6, "#43AA8B"},  {7, "#4D908E"},   {8, "#F94144"},  {9, "#E97015"},
                 {16, "#F94144"}, {-1, "#8E7DBE"}, {-13, "#8E7DBE"}, {-8, "#F94144"}, {-16, "#F94144"}};
    for (const Case& c : cases) EXPECT_STREQ(NodeColorHex(c.value), c.hex) << c.value;
}

TEST_F(NodeViewsTest, CellValueRules) {
    auto node = MakeCell();
    NodeLogic cell(node.get());
    cell.SetValue(9);
    EXPECT_EQ(node->FindChild("txt_num")->GetText(), "9");
    EXPECT_EQ(node->Image()->color.ToHex(), "#E97015");
    cell.SetValue(16);
    EXPECT_EQ(node->Image()->color.ToHex(), "#F94144");
    cell.SetValue(5);
    cell.SetValue(0);  // a cell about to be removed keeps its face
    EXPECT_EQ(cell.Value(), 0);
    EXPECT_EQ(node->FindChild("txt_num")->GetText(), "5");
    EXPECT_EQ(node->Image()->color.ToHex(), "#90BE6D");
    // A negative value must leave the text alone too, so the 5 set earlier still shows.
    cell.SetValue(-3);
    EXPECT_EQ(node->FindChild("txt_num")->GetText(), "5");
}

TEST_F(NodeViewsTest, TileShowsNegativeValues) {
    auto node = MakeTile();
    NumberNode tile(node.get());
    struct Case {
        int value;
        const char* text;
        const char* hex;
    } cases[] = {{-1, "-1", "#8E7DBE"}, {-13, "-13", "#8E7DBE"}, {-8, "-8", "#F94144"}, {4, "4", "#F9C74F"}};
    // One tile serves all cases, so each pass must overwrite the text and colour left by the
    // previous one.
    for (const Case& c : cases) {
        tile.SetValue(c.value);
        EXPECT_EQ(tile.Value(), c.value);
        EXPECT_EQ(node->FindChild("txt_value")->GetText(), c.text);
        EXPECT_EQ(node->FindChild("backImage")->Image()->color.ToHex(), c.hex);
    }
}

TEST_F(NodeViewsTest, TaskNodeNumberRules) {
    auto node = MakeTile(true);
    TaskNode task(node.get());
    platform::Node* text = node->FindChild("txt_number");
    platform::Node* tick = node->FindChild("img_complete");
    task.SetNumber(3);
    EXPECT_TRUE(text->ActiveSelf());
    EXPECT_EQ(text->GetText(), "3");
    EXPECT_FALSE(tick->ActiveSelf());
    // Zero means complete: the number is hidden and the tick appears.
    task.SetNumber(0);
    EXPECT_FALSE(text->ActiveSelf());
    EXPECT_TRUE(tick->ActiveSelf());
    task.SetNumber(2);  // the text comes back, the tick stays
    EXPECT_TRUE(text->ActiveSelf());
    EXPECT_EQ(text->GetText(), "2");
    EXPECT_TRUE(tick->ActiveSelf());
}

TEST_F(NodeViewsTest, ViewsOutliveTheirNodes) {
    auto node = MakeCell();
    NodeLogic cell(node.get());
    cell.SetValue(3);
    // Destroys the tree while the view is still alive; afterwards GetNode must give null, not a
    // dangling pointer.
    node.reset();
    cell.SetValue(4);  // the node is gone: only the number is kept
    EXPECT_EQ(cell.Value(), 4);
    EXPECT_EQ(cell.GetNode(), nullptr);
}

TEST_F(NodeViewsTest, MissingWidgetsAreNamed) {
    platform::Node bare("bare");
    // Caught by hand because the message must name the missing child, which EXPECT_THROW alone
    // would not check.
    try {
        NodeLogic cell(&bare);
        FAIL() << "no error";
    } catch (const platform::FormError& e) {
        EXPECT_NE(std::string(e.what()).find("txt_num"), std::string::npos);
    }
    EXPECT_THROW(NumberNode tile(&bare), platform::FormError);
}

}  // namespace
}  // namespace numerge::core
