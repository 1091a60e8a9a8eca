// Every form in the landscape arrangement: the same nodes as in portrait, everything on the screen,
// no two buttons or texts over each other, and no button where the banner shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Arrangement.h"
#include "platform/engine/LayoutLoader.h"
#include "platform/engine/Node.h"
#include "platform/headless/Harness.h"

namespace numerge::platform {
namespace {

namespace fs = std::filesystem;

// These tests load forms from their layout files, apply an arrangement and compare the nodes'
// places. For the overlap checks a form hangs under a holder at the screen's centre, its active
// nodes are collected in tree order, and each becomes a Rect in world coordinates, with y growing
// downwards. Paths relative to the form's root decide which nodes are exempt. A half-unit
// tolerance absorbs rounding and lets neighbours touch.
struct Rect {
    float left, top, right, bottom;
    bool Meets(const Rect& o) const {
        // An overlap counts from half a unit on both axes. With a right edge at 100, a neighbour
        // starting at 99.6 does not meet it, while one starting at 99 does.
        return left < o.right - 0.5f && o.left < right - 0.5f && top < o.bottom - 0.5f &&
               o.top < bottom - 0.5f;
    }
    bool Inside(const Rect& o) const {
        return left >= o.left - 0.5f && top >= o.top - 0.5f && right <= o.right + 0.5f &&
               bottom <= o.bottom + 0.5f;
    }
};

Rect RectOf(const Node* n) {
    // The world position is taken as the node's centre. A 200x100 node at (300, 400) with scale
    // 0.5 has half sizes 50 and 25, giving left 250, top 375, right 350, bottom 425.
    const Vec2 c = n->WorldPosition();
    const float k = n->WorldScale();
    const Vec2 h{n->Size().x * k / 2, n->Size().y * k / 2};
    return {c.x - h.x, c.y - h.y, c.x + h.x, c.y + h.y};
}

std::string PathOf(const Node* n, const Node* root) {
    std::string path = n->Name();
    // The walk stops before the root, so a direct child gives its bare name and a deeper node
    // something like "propsPanel/btn_lastStep".
    for (const Node* p = n->Parent(); p && p != root; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}

bool Under(const Node* n, const Node* ancestor) {
    // Starts at the parent, so a node is not under itself.
    for (const Node* p = n->Parent(); p; p = p->Parent())
        if (p == ancestor) return true;
    return false;
}

// Overlays meant to lie over other nodes: the undo lock over its button, the praise word over the
// board, the points that float up from the score, the guide's mask and the dialogs' dimmed
// backdrops.
bool Overlay(const std::string& path) {
    // Matches the node itself or anything below it. The added "/" keeps "mask" from also exempting
    // a sibling whose name merely begins that way.
    for (const char* o :
         {"propsPanel/btn_lastStep/img_lockLastStep", "txt_good", "txt_increamScore", "guideMask", "mask"})
        if (path == o || path.rfind(std::string(o) + "/", 0) == 0) return true;
    return false;
}

void Collect(Node* n, const Node* root, std::vector<Node*>& all) {
    // An inactive node hides its whole subtree. Parents come before children and siblings keep
    // their order, which the drawn-over check relies on.
    if (!n->ActiveSelf()) return;
    all.push_back(n);
    for (const auto& c : n->Children()) Collect(c.get(), root, all);
}

std::vector<std::string> Forms() {
    std::vector<std::string> out;
    // Read from the folder, so a new layout file is checked without being listed here.
    for (const auto& e : fs::directory_iterator(fs::path(NUMERGE_SOURCE_ASSETS_DIR) / "Pellago/UI"))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    return out;
}

TEST(LandscapeLayoutTest, EveryFormFitsTheWideScreenWithNothingOverAnother) {
    Harness harness;
    const Vec2 design = Arrangements::DesignSizeOf(Arrangement::Landscape);
    const Rect screen{0, 0, design.x, design.y};
    // The banner strip as the landscape arrangement places it.
    Node bannerHolder("holder");
    Node* banner = bannerHolder.AddChild(LayoutLoader::Load("AdBanner"));
    // PlaceAtBottom() is given no arrangement, so the current one is set first.
    Arrangements::Set(Arrangement::Landscape);
    Arrangements::PlaceAtBottom("AdBanner", banner);
    const Rect bannerRect = RectOf(banner);
    EXPECT_TRUE(bannerRect.Inside(screen));
    EXPECT_LT(bannerRect.right - bannerRect.left, design.x);  // it takes one side only

    int checked = 0;
    for (const std::string& form : Forms()) {
        if (form == "AdBanner") continue;
        SCOPED_TRACE(form);
        Node holder("holder");
        // Rects are centre based, so the form must sit at the middle for its edges to fall on 0
        // and the design size.
        holder.SetLocalPosition({design.x / 2, design.y / 2});
        Node* root = holder.AddChild(LayoutLoader::Load(form));
        Arrangements::ApplyToForm(form, root, Arrangement::Landscape);
        EXPECT_EQ(root->Size(), design);
        std::vector<Node*> all;
        Collect(root, root, all);
        std::vector<Node*> content;  // buttons, texts outside buttons, and the board's anchors
        for (Node* n : all) {
            if (n == root) continue;
            const std::string path = PathOf(n, root);
            if (path.rfind("newNodePosList/", 0) == 0) continue;  // new cells slide in from above
            // Plain grouping nodes show nothing and may reach past the screen. The board's anchors
            // count even without a widget.
            if (n->Image() || n->Text() || n->Button() || path.rfind("nodePosList/", 0) == 0) {
                EXPECT_TRUE(RectOf(n).Inside(screen)) << path << " lies off the screen";
            }
            if (n->Button()) {
                EXPECT_FALSE(RectOf(n).Meets(bannerRect)) << path << " meets the banner";
            }
            // Overlays leave only the overlap checks; they have already been held to the screen
            // and banner rules.
            if (Overlay(path)) continue;
            // A label inside a button naturally lies over it, so the button alone stands for both.
            bool inButton = false;
            for (const Node* p = n->Parent(); p && p != root; p = p->Parent())
                inButton = inButton || p->Button();
            if (!inButton && (n->Button() || (n->Text() && !n->Text()->text.empty()) ||
                              path.rfind("nodePosList/", 0) == 0))
                content.push_back(n);
        }
        // Nothing drawn after a button covers it (a panel laid over it would hide it).
        for (size_t i = 0; i < all.size(); ++i) {
            if (!all[i]->Button() || Overlay(PathOf(all[i], root))) continue;
            for (size_t j = i + 1; j < all.size(); ++j) {
                const ImageWidget* image = all[j]->Image();
                // Skipped are images that are not fully opaque, the button's own descendants and
                // the overlays.
                if (!image || image->color.a < 255 || Under(all[j], all[i]) || Overlay(PathOf(all[j], root)))
                    continue;
                EXPECT_FALSE(RectOf(all[j]).Meets(RectOf(all[i])))
                    << PathOf(all[j], root) << " is drawn over " << PathOf(all[i], root);
            }
        }
        for (size_t i = 0; i < content.size(); ++i)
            for (size_t j = i + 1; j < content.size(); ++j) {
                if (Under(content[i], content[j]) || Under(content[j], content[i])) continue;
                EXPECT_FALSE(RectOf(content[i]).Meets(RectOf(content[j])))
                    << PathOf(content[i], root) << " meets " << PathOf(content[j], root);
                ++checked;
            }
    }
    // Guards against a pass with little compared: 46 unrelated nodes in a single form would
    // already make 46 * 45 / 2 = 1035 pairs.
    EXPECT_GT(checked, 1000);
}

TEST(LandscapeLayoutTest, TurningBackRestoresThePortraitLayoutExactly) {
    Harness harness;
    Node holder("holder");
    Node* root = holder.AddChild(LayoutLoader::Load("PlayUI"));
    std::vector<Node*> all;
    Collect(root, root, all);
    std::vector<std::pair<Vec2, Vec2>> before;
    // Entry i belongs to all[i]; the final loop pairs them by index, so neither list may be
    // reordered.
    for (Node* n : all) before.emplace_back(n->LocalPosition(), n->Size());
    const Vec2 board = root->Find("boardBack")->LocalPosition();
    Arrangements::ApplyToForm("PlayUI", root, Arrangement::Landscape);
    // The turn must really move something, or the restored values would prove nothing.
    EXPECT_NE(root->Find("boardBack")->LocalPosition(), board);
    Arrangements::ApplyToForm("PlayUI", root, Arrangement::Portrait);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->LocalPosition(), before[i].first) << all[i]->Name();
        EXPECT_EQ(all[i]->Size(), before[i].second) << all[i]->Name();
    }
}

}  // namespace
}  // namespace numerge::platform
