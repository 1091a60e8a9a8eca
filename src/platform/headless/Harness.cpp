/*
 * Drives the game without a display by stepping the engine's clock one frame at a time. The
 * constructor resets process-wide state, then points the preference path and the assets root at
 * this run's folders; the destructor resets again and removes a temporary folder. Input is posted
 * to the engine and followed by one frame that delivers it. Lookups walk the node trees of the
 * open forms, and the widget readers build on them. Since the engine and services are shared by
 * the process, creating a second harness resets what the first was running.
 */
#include "platform/headless/Harness.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace numerge::platform {

namespace {

constexpr int kFramesPerSecond = 60;

std::string MakeTempFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "numerge-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy; the buffer
    // then holds the real folder name.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("cannot make a temporary data folder under " + base.string());
    return buf.data();
}

// Searches depth first, a parent before its children. An inactive or destroyed node hides its
// whole subtree, even children that are active themselves.
Node* FindVisible(Node* n, const std::string& name) {
    if (!n->ActiveSelf() || n->IsDestroyed()) return nullptr;
    if (n->Name() == name) return n;
    for (const auto& c : n->Children())
        if (Node* hit = FindVisible(c.get(), name)) return hit;
    return nullptr;
}

Node* FindButton(Node* n, const std::string& nameOrHandler) {
    if (!n->ActiveSelf() || n->IsDestroyed()) return nullptr;
    // A node that matches by name but has no button is passed over, and the search goes on into
    // its children.
    if (const ButtonWidget* b = n->Button(); b && (n->Name() == nameOrHandler || b->handler == nameOrHandler))
        return n;
    for (const auto& c : n->Children())
        if (Node* hit = FindButton(c.get(), nameOrHandler)) return hit;
    return nullptr;
}

Node* Require(const Harness& h, const std::string& name) {
    Node* n = h.FindNode(name);
    // The widget readers throw here instead of returning a made-up value; FindNode and IsVisible
    // are the way to ask about a node that may be absent.
    if (!n) throw FormError("no visible node '" + name + "' on any open form");
    return n;
}

std::string& DefaultAssets() {
    // Allocated once and never freed, so the reference stays usable even while other statics are
    // being destroyed.
    static std::string* folder = new std::string;
    return *folder;
}

std::string DefaultAssetsFolder() {
    return DefaultAssets().empty() ? Assets::Root() : DefaultAssets();
}

}  // namespace

void Harness::SetDefaultAssets(const std::string& folder) {
    DefaultAssets() = folder;
}

Harness::Harness(HarnessOptions options) : m_options(std::move(options)) {
    // A new process: nothing left over from an earlier game in this test binary.
    ProcessReset::RunAll();
    Log::SetConsoleEnabled(m_options.consoleLog);
    if (m_options.dataDir.empty()) {
        m_dataDir = MakeTempFolder();
        m_ownsDataDir = true;
    } else {
        m_dataDir = m_options.dataDir;
        std::error_code ec;
        std::filesystem::create_directories(m_dataDir, ec);
    }
    AppPaths::SetPreferencePath(m_dataDir);
    Assets::SetRoot(m_options.assetsDir.empty() ? DefaultAssetsFolder() : m_options.assetsDir);
}

Harness::~Harness() {
    // Runs before the folder is removed, so the data folder still exists during the reset.
    ProcessReset::RunAll();
    // Only a folder made by this harness is deleted; one given in dataDir stays whatever
    // keepDataDir says.
    if (m_ownsDataDir && !m_options.keepDataDir) {
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
    }
}

void Harness::Frame() {
    // Frames stay on the 1/60 s grid in whole microseconds, so 60 frames are exactly one second.
    int64_t now = Engine::RealTimeMicros();
    int64_t n = now * kFramesPerSecond / 1'000'000;
    int64_t next = (n + 1) * 1'000'000 / kFramesPerSecond;
    // Rounding down can put `now` just below its own grid point. At 16666, n is 0 and next is
    // again 16666, which would be a step of zero; this moves on to 33333. From 0 the frames end at
    // 16666, 33333 and 50000.
    if (next <= now) next = ((n + 2) * 1'000'000) / kFramesPerSecond;
    Engine::RunFrame(next - now);
}

void Harness::Advance(double seconds) {
    // Rounds to the nearest frame: 0.04 s is 2.4 frames and runs 2, while zero or a negative time
    // still runs one.
    long long frames = std::llround(seconds * kFramesPerSecond);
    if (frames < 1) frames = 1;
    for (long long i = 0; i < frames; ++i) Frame();
}

bool Harness::AdvanceUntil(const std::function<bool()>& ready, double limitSeconds) {
    long long frames = std::llround(limitSeconds * kFramesPerSecond);
    // The predicate is checked before the first frame and again after the last: a limit of 0.05 s
    // runs up to 3 frames with 4 checks, and a limit of 0 checks once without running any.
    for (long long i = 0; i <= frames; ++i) {
        if (ready()) return true;
        if (i < frames) Frame();
    }
    return false;
}

Node* Harness::Tap(Vec2 designPoint) {
    Engine::PostTap(designPoint);
    Frame();
    return Engine::LastTapTarget();
}

Node* Harness::TapNode(const std::string& name) {
    Node* n = FindNode(name);
    if (!n) return nullptr;
    // The tap goes to a point, not to the node, so the node returned may differ from the one
    // named.
    return Tap(n->WorldPosition());
}

bool Harness::Press(const std::string& nameOrHandler) {
    for (UIFormLogic* f : UIManager::OpenForms()) {
        if (!f->Root() || !f->Root()->ActiveInHierarchy()) continue;
        if (Node* b = FindButton(f->Root(), nameOrHandler)) {
            // The result of the tap is dropped: true means a visible button was found and its
            // position tapped, not that the button took it.
            Tap(b->WorldPosition());
            return true;
        }
    }
    return false;
}

void Harness::Focus(bool hasFocus) {
    Engine::PostFocus(hasFocus);
    Frame();
}

void Harness::PressKey(Key key, KeyMods mods) {
    Engine::PostKey(key, mods);
    Frame();
}

Node* Harness::FindNode(const std::string& name) const {
    for (UIFormLogic* f : UIManager::OpenForms()) {
        // FindVisible looks only from the root downwards, so a form hidden by something above its
        // root has to be skipped here.
        if (!f->Root() || !f->Root()->ActiveInHierarchy()) continue;
        if (Node* n = FindVisible(f->Root(), name)) return n;
    }
    return nullptr;
}

std::string Harness::Text(const std::string& name) const {
    return Require(*this, name)->GetText();
}

std::optional<Color> Harness::ImageColor(const std::string& name) const {
    const ImageWidget* img = Require(*this, name)->Image();
    // A node without an image gives an empty result, whereas a missing node has already thrown.
    if (!img) return std::nullopt;
    return img->color;
}

float Harness::Scale(const std::string& name) const {
    return Require(*this, name)->Scale();
}

Vec2 Harness::Position(const std::string& name) const {
    return Require(*this, name)->WorldPosition();
}

bool Harness::IsVisible(const std::string& name) const {
    return FindNode(name) != nullptr;
}

int Harness::OpenForm(const std::string& name, const std::string& group, bool pauseCovered) {
    return UIManager::OpenUIForm(name, group, pauseCovered);
}

UIFormLogic* Harness::TopForm() const {
    auto forms = UIManager::OpenForms();
    return forms.empty() ? nullptr : forms.front();
}

int Harness::SoundCount(const std::string& name) const {
    return Engine::SoundCount(name);
}

}  // namespace numerge::platform
