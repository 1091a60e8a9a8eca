// Scene graph: handles, deferred destroy, templates, sibling order, world transforms.
#include "PlatformFixture.h"
#include "platform/engine/Tween.h"

namespace numerge::platform::testing {
namespace {

class NodeTest : public PlatformTest {};

TEST_F(NodeTest, DestroyKillsHandlesAtOnceAndLeavesTheParentAtFrameEnd) {
    Node root("root");
    Node* a = root.CreateChild("a");
    Node* child = a->CreateChild("child");
    NodeRef ra = a, rc = child;
    Destroy(a);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rc);  // the whole subtree
    // Until the frame ends, the destroyed node still counts as a child although Find no longer
    // returns it. Code that loops over children in the same frame can therefore still meet it.
    EXPECT_EQ(root.ChildCount(), 1u);
    EXPECT_EQ(root.Find("a"), nullptr);
    harness->Frame();
    EXPECT_EQ(root.ChildCount(), 0u);
    Destroy(nullptr);  // harmless
}

TEST_F(NodeTest, InstantiateClonesWidgetsAndHandlersUnderTheParent) {
    Node root("root");
    Node templ("cell");
    // The template is switched off, yet the copy must come out active: Instantiate does not carry
    // this flag over.
    templ.SetActive(false);
    templ.AddImage(Color{1, 2, 3, 255}, 10);
    templ.CreateChild("txt_value")->SetText("7");
    int clicks = 0;
    templ.AddButton([&] { ++clicks; });
    Node* copy = Instantiate(templ, &root);
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_EQ(copy->Parent(), &root);
    EXPECT_EQ(copy->Image()->color, (Color{1, 2, 3, 255}));
    EXPECT_EQ(copy->Find("txt_value")->GetText(), "7");
    // The copy has text widgets of its own, so writing to it must leave the template's "7" alone.
    copy->Find("txt_value")->SetText("8");
    EXPECT_EQ(templ.Find("txt_value")->GetText(), "7");
    // The handler is copied along with its captured reference, so a click on the copy raises the
    // same counter.
    copy->Button()->onClick();
    EXPECT_EQ(clicks, 1);
}

TEST_F(NodeTest, SiblingOrderAndWorldTransforms) {
    Node root("root");
    for (const char* n : {"a", "b", "c"}) root.CreateChild(n);
    // From "abc", c first gives "cab", a last gives "cba", and b moved to index 2 gives "cab"
    // again. The index is thus the place b has once it has been moved.
    root.Find("c")->SetAsFirstSibling();
    root.Find("a")->SetAsLastSibling();
    root.Find("b")->SetSiblingIndex(2);
    std::string order;
    for (const auto& c : root.Children()) order += c->Name();
    EXPECT_EQ(order, "cab");

    root.SetLocalPosition({100, 100});
    root.SetScale(2);
    Node* k = root.Find("a");
    k->SetLocalPosition({10, 0});
    // A child's position is scaled by its parent: 100 + 2 × 10 = 120. Setting the world position
    // goes the other way: (300 − 100) / 2 = 100.
    EXPECT_EQ(k->WorldPosition(), (Vec2{120, 100}));
    k->SetWorldPosition({300, 300});
    EXPECT_EQ(k->LocalPosition(), (Vec2{100, 100}));
    // Reparenting keeps the world position.
    Node other("other");
    k->SetParent(&other);
    EXPECT_EQ(k->WorldPosition(), (Vec2{300, 300}));
    EXPECT_EQ(root.ChildCount(), 2u);
}

TEST_F(NodeTest, WorldValuesFollowParentsThatMoveScaleTurnOrChangeUnderAMovingNode) {
    Node root("root");
    Node* board = root.CreateChild("board");
    Node* cell = board->CreateChild("cell");
    Node* label = cell->CreateChild("label");
    board->SetLocalPosition({100, 0});
    cell->SetLocalPosition({10, 0});
    label->SetLocalPosition({0, 5});
    EXPECT_EQ(label->WorldPosition(), (Vec2{110, 5}));
    // DoMove aims at a world position, from (110, 0) to (300, 100). With linear easing, half the
    // time is half the way, (205, 50); another ease would break the midpoint checks.
    DoMove(cell, {300, 100}, 1.0f)->SetEase(Ease::Linear);
    harness->Advance(0.5);
    EXPECT_EQ(cell->WorldPosition(), (Vec2{205, 50}));
    EXPECT_EQ(label->WorldPosition(), (Vec2{205, 55}));

    // Halfway, the board moves and grows under the moving cell and its label.
    board->SetLocalPosition({50, 20});
    board->SetScale(2);
    // The cell's local position is (105, 50) at this point, so under the changed board it lies at
    // 50 + 2 × 105 = 260 and 20 + 2 × 50 = 120. The label's offset of 5 doubles as well: 130.
    EXPECT_EQ(label->WorldPosition(), (Vec2{260, 130}));
    EXPECT_EQ(label->WorldScale(), 2.0f);
    harness->Advance(0.5);
    EXPECT_EQ(cell->WorldPosition(), (Vec2{300, 100}));  // the move still ends where it was sent
    // The target is reached by solving for the local position under the new board: (300 − 50) / 2
    // = 125 and (100 − 20) / 2 = 40.
    EXPECT_EQ(cell->LocalPosition(), (Vec2{125, 40}));
    EXPECT_EQ(label->WorldPosition(), (Vec2{300, 110}));

    // A turn of the board turns its subtree about the board's centre.
    board->SetRotation(90);
    // Seen from the board at (50, 20), the label lies at (250, 90). A quarter turn makes that
    // (−90, 250), hence (−40, 270).
    EXPECT_NEAR(label->WorldPosition().x, -40, 1e-3);
    EXPECT_NEAR(label->WorldPosition().y, 270, 1e-3);
    EXPECT_EQ(label->WorldRotation(), 90.0f);

    // Moved under the root, the label keeps its place and then follows the root, not the board.
    const Vec2 kept = label->WorldPosition();
    label->SetParent(&root);
    EXPECT_EQ(label->WorldPosition(), kept);
    board->SetLocalPosition({0, 0});
    EXPECT_EQ(label->WorldPosition(), kept);
    root.SetLocalPosition({1, 2});
    EXPECT_NEAR(label->WorldPosition().x, kept.x + 1, 1e-3);
    EXPECT_NEAR(label->WorldPosition().y, kept.y + 2, 1e-3);
    // A change of parent keeps the position but not the world scale: it was 2 under the board and
    // is 1 under the root.
    EXPECT_EQ(label->WorldScale(), 1.0f);
}

TEST_F(NodeTest, HiddenParentsHideSubtreesAndHitTestsUseScaledSize) {
    Node root("root");
    Node* n = root.CreateChild("n");
    n->SetSize({100, 50});
    n->SetScale(2);
    // The node is centred on its position and scaled to 200 by 100, so it reaches 100 to each side
    // and 50 up and down.
    EXPECT_TRUE(n->Contains({99, 49}));
    EXPECT_FALSE(n->Contains({101, 0}));
    root.SetActive(false);
    EXPECT_TRUE(n->ActiveSelf());
    EXPECT_FALSE(n->ActiveInHierarchy());
}

TEST_F(NodeTest, OnlyRealChangesAskForARedraw) {
    Node n("n");
    n.SetText("03:00");
    n.SetImageColor(Color{1, 2, 3, 255});
    n.AddButton();
    // Read after the setup, so that only the calls below can move it. Each of them sets a value
    // the node already has, with scale 1 and position (0, 0) being those of a new node.
    const uint64_t v = SceneGraph::Version();
    n.SetText("03:00");
    n.SetImageColor(Color{1, 2, 3, 255});
    n.SetScale(1);
    n.SetLocalPosition({0, 0});
    n.SetInteractable(true);
    n.SetActive(true);
    EXPECT_EQ(SceneGraph::Version(), v);
    n.SetText("02:59");
    EXPECT_GT(SceneGraph::Version(), v);
}

}  // namespace
}  // namespace numerge::platform::testing
