/*
 * Holds which arrangement is current and moves forms between their portrait and landscape
 * geometry. A screen size enters through OnScreenSize, ForScreen turns it into an arrangement
 * while following is on, and Set passes a real change on to UIManager. ApplyToForm records a
 * form's portrait geometry before its first landscape change and puts it back on return. They
 * share one static State without a lock, so calls belong on one thread.
 */
#include "platform/engine/Arrangement.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace numerge::platform {

namespace {

struct Geometry {
    std::optional<Vec2> pos, size;
    std::optional<float> scale;
};

// A node's portrait geometry. The node may go before the form does, so the reference is checked at
// each use.
struct Kept {
    NodeRef node;
    Vec2 pos, size;
    float scale = 1;
    bool backdrop = false;  // covers the whole screen: it follows the screen's shape
};

struct FormKept {
    NodeRef root;
    Vec2 rootSize;
    std::vector<Kept> nodes;
};

struct State {
    Arrangement current = Arrangement::Portrait;
    bool follow = false;
    Vec2 screen{kDesignWidth, kDesignHeight};  // the last size the engine was told, in pixels
    // Landscape files by form name, read once (an absent file is an empty one).
    std::map<std::string, std::map<std::string, Geometry>> files;
    std::vector<FormKept> kept;
};

State& S() {
    static State s;
    return s;
}

std::optional<Vec2> Pair(const nlohmann::json& j) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return std::nullopt;
    return Vec2{j[0].get<float>(), j[1].get<float>()};
}

// The map entry is made before the file is read, so an absent or broken file stays cached as empty
// and is not read or logged again. The returned reference holds until Reset, since a std::map does
// not move its elements when others are added.
const std::map<std::string, Geometry>& FileOf(const std::string& form) {
    State& s = S();
    auto found = s.files.find(form);
    if (found != s.files.end()) return found->second;
    std::map<std::string, Geometry>& out = s.files[form];
    const std::string asset = "Assets/Pellago/UI/Landscape/" + form + ".json";
    const std::optional<std::string> text = Assets::ReadText(asset);
    if (!text) return out;
    try {
        const auto j = nlohmann::json::parse(*text);
        for (const auto& [path, g] : j.at("nodes").items()) {
            Geometry geometry;
            if (g.contains("pos") && !(geometry.pos = Pair(g["pos"])))
                throw std::runtime_error(path + ".pos");
            if (g.contains("size") && !(geometry.size = Pair(g["size"])))
                throw std::runtime_error(path + ".size");
            if (g.contains("scale")) geometry.scale = g.at("scale").get<float>();
            out[path] = geometry;
        }
    } catch (const std::exception& e) {
        // Entries read before the error go too, so no form gets half a layout.
        out.clear();
        Log::Error("Landscape layout '" + asset + "' is unreadable (" + e.what() +
                   "); the form keeps its portrait layout");
    }
    return out;
}

Node* At(Node* root, const std::string& path) {
    return path.empty() ? root : root->Find(path);
}

}  // namespace

Arrangement Arrangements::Current() {
    return S().current;
}

Vec2 Arrangements::DesignSizeOf(Arrangement arrangement) {
    return arrangement == Arrangement::Landscape ? Vec2{kDesignHeight, kDesignWidth}
                                                 : Vec2{kDesignWidth, kDesignHeight};
}

Vec2 Arrangements::DesignSize() {
    return DesignSizeOf(S().current);
}

// A square screen is portrait: 1000 x 1000 fails the strict comparison.
Arrangement Arrangements::ForScreen(Vec2 pixels) {
    return pixels.x > pixels.y ? Arrangement::Landscape : Arrangement::Portrait;
}

// Sizes are stored even while following is off, so turning it on applies the last one at once.
// Turning it off leaves the arrangement as it is.
void Arrangements::SetFollowScreen(bool follow) {
    S().follow = follow;
    if (follow) OnScreenSize(S().screen);
}

bool Arrangements::FollowsScreen() {
    return S().follow;
}

void Arrangements::OnScreenSize(Vec2 pixels) {
    S().screen = pixels;
    if (S().follow && pixels.x > 0 && pixels.y > 0) Set(ForScreen(pixels));
}

void Arrangements::Set(Arrangement arrangement) {
    State& s = S();
    if (s.current == arrangement) return;
    // Stored before the call, so Current and DesignSize already give the new arrangement while it
    // runs.
    s.current = arrangement;
    UIManager::ArrangementChanged();
}

void Arrangements::ApplyToForm(const std::string& formName, Node* root, Arrangement arrangement) {
    if (!root) return;
    State& s = S();
    auto it = s.kept.begin();
    FormKept* kept = nullptr;
    while (it != s.kept.end()) {
        if (!it->root) {
            it = s.kept.erase(it);  // the form is gone
            continue;
        }
        // The pointer survives later erasures in this loop, which shift only the elements behind
        // it.
        if (it->root.Get() == root) kept = &*it;
        ++it;
    }
    // The record stays after the restore, and the next landscape pass reuses it instead of
    // measuring again.
    if (arrangement == Arrangement::Portrait) {
        if (!kept) return;
        root->SetSize(kept->rootSize);
        for (const Kept& k : kept->nodes)
            if (Node* n = k.node.Get()) {
                n->SetLocalPosition(k.pos);
                n->SetSize(k.size);
                n->SetScale(k.scale);
            }
        return;
    }
    const auto& file = FileOf(formName);
    if (!kept) {
        // Must come before any SetSize or SetLocalPosition below: once landscape values are in,
        // the portrait ones can no longer be read from the nodes.
        s.kept.push_back({root->Ref(), root->Size(), {}});
        kept = &s.kept.back();
        for (const auto& [path, g] : file)
            if (Node* n = At(root, path))
                kept->nodes.push_back({n->Ref(), n->LocalPosition(), n->Size(), n->Scale()});
        // Backgrounds and dimmed backdrops as large as the portrait screen cover the landscape one
        // too, without a word in the file.
        const Vec2 portrait = DesignSizeOf(Arrangement::Portrait);
        // A 1080 x 1920 child at (0, 0) becomes 1920 x 1080 below. One that the file names keeps
        // to the file.
        for (const auto& c : root->Children())
            if (c->Size() == portrait && c->LocalPosition() == Vec2{0, 0} && !file.count(c->Name()))
                kept->nodes.push_back({c->Ref(), c->LocalPosition(), c->Size(), c->Scale(), true});
    }
    root->SetSize(DesignSizeOf(Arrangement::Landscape));
    for (const auto& [path, g] : file) {
        Node* n = At(root, path);
        if (!n) {
            Log::Warning("Landscape layout of '" + formName + "': no node '" + path + "'");
            continue;
        }
        if (path.empty()) continue;  // the root's place is the form's, not the layout's
        if (g.pos) n->SetLocalPosition(*g.pos);
        if (g.size) n->SetSize(*g.size);
        if (g.scale) n->SetScale(*g.scale);
    }
    for (const Kept& k : kept->nodes)
        if (Node* n = k.node.Get(); n && k.backdrop) n->SetSize(DesignSizeOf(Arrangement::Landscape));
}

void Arrangements::PlaceAtBottom(const std::string& formName, Node* strip) {
    if (!strip) return;
    const Vec2 design = DesignSize();
    Vec2 offset{0, 0};
    if (S().current == Arrangement::Landscape) {
        const auto& file = FileOf(formName);
        if (auto found = file.find(""); found != file.end()) {
            if (found->second.pos) offset = *found->second.pos;
            if (found->second.size) strip->SetSize(*found->second.size);
        }
    } else {
        strip->SetSize({design.x, strip->Size().y});  // the strip runs the whole width
    }
    // The strip is placed by its centre, half its height above the bottom edge, so its size must
    // be settled first. In portrait a strip 100 high goes to (540, 1870).
    const Vec2 want{design.x / 2 + offset.x, design.y - strip->Size().y / 2 + offset.y};
    if (!(strip->WorldPosition() == want)) strip->SetWorldPosition(want);
}

// Drops the records without using them: no node is moved back and UIManager is not told.
void Arrangements::Reset() {
    State& s = S();
    s.current = Arrangement::Portrait;
    s.follow = false;
    s.screen = {kDesignWidth, kDesignHeight};
    s.files.clear();
    s.kept.clear();
}

}  // namespace numerge::platform
