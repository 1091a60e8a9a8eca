// The form manager: groups of forms kept top first, refreshed after every open and close so that
// cover / reveal / pause / resume fire only when a form's state changes.
#include <algorithm>
#include <deque>
#include <map>

#include "platform/engine/Arrangement.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Guard.h"
#include "platform/engine/LayoutLoader.h"
#include "platform/engine/UIManager.h"

namespace numerge::platform {

namespace {

constexpr size_t kPoolLimit = 16;
constexpr int64_t kPoolIdleMicros = 60'000'000;

struct Group {
    std::string name;
    Node* node = nullptr;
    bool paused = false;
    std::vector<UIFormLogic*> forms;  // top first
};

struct UIState {
    std::map<std::string, UIManager::Factory> factories;  // kept across Reset: they are code
    std::unique_ptr<Node> root;
    std::deque<Group> groups;  // a deque: a group added while a form opens must not move the others
    std::vector<std::unique_ptr<UIFormLogic>> instances;  // open and pooled
    std::vector<UIFormLogic*> pool;                       // closed, oldest first
    std::vector<UIFormLogic*> updating;                   // Update's snapshot of a group, reused
    bool inUpdate = false;
    std::vector<std::unique_ptr<UIFormLogic>> graveyard;  // dropped; freed outside iteration
    int nextSerial = 1;
    std::function<std::string(const std::string&)> localizer;
    bool keyboard = false;  // a key was used since the last tap
    std::function<bool(Key, KeyMods)> shortcuts;
    NodeRef ring;  // the focus ring, under the root of the form it marks
    // Opens and closes of forms, counted: an input that changed the count opened or closed one.
    uint64_t formChanges = 0;
    // The player's input being delivered (nested deliveries count once): the count of changes when
    // it began, and whether a guard swallowed it.
    int inputDepth = 0;
    uint64_t changesAtInputStart = 0;
    bool inputSwallowed = false;
    bool lastInputRecorded = false;
    // The last input of the player that acted: a tap (with its point) or a key, when (real time),
    // and whether it opened or closed a form.
    struct LastInput {
        bool any = false;
        bool pointer = false;
        Vec2 point{};
        int64_t realMicros = 0;
        bool changedForms = false;
    } lastInput;
    double doubleTapSeconds = UIManager::kDefaultDoubleTapSeconds;
};

UIState& S();

void AddGroupTo(UIState& s, const std::string& name) {
    for (const auto& g : s.groups)
        if (g.name == name) return;
    Group g;
    g.name = name;
    g.node = s.root->CreateChild(name);
    g.node->SetSize(Arrangements::DesignSize());
    s.groups.push_back(std::move(g));
}

void Build(UIState& s) {
    s.root = std::make_unique<Node>("UIRoot");
    const Vec2 design = Arrangements::DesignSize();
    s.root->SetLocalPosition({design.x / 2, design.y / 2});
    s.root->SetSize(design);
    s.groups.clear();
    AddGroupTo(s, "UIWindow");
    AddGroupTo(s, "UIPop");
}

UIState& S() {
    static UIState* state = [] {
        auto* s = new UIState;
        Build(*s);
        return s;
    }();
    return *state;
}

Group* FindGroup(const std::string& name) {
    for (auto& g : S().groups)
        if (g.name == name) return &g;
    return nullptr;
}

// The form's name goes into the message only when a step fails: OnUpdate runs every frame.
template <class F>
void Call(UIFormLogic* form, const char* step, F&& f) noexcept {
    Guarded([&] { return "Form '" + form->Name() + "' " + step; }, std::forward<F>(f));
}

void LocalizeTree(Node* n) {
    if (TextWidget* t = n->Text(); t && !t->key.empty()) n->SetText(UIManager::Localize(t->key));
    for (const auto& c : n->Children()) LocalizeTree(c.get());
}

void DropInstance(UIFormLogic* form) {
    UIState& s = S();
    s.pool.erase(std::remove(s.pool.begin(), s.pool.end(), form), s.pool.end());
    auto it = std::find_if(s.instances.begin(), s.instances.end(),
                           [form](const auto& p) { return p.get() == form; });
    if (it == s.instances.end()) return;
    Destroy(form->Root());
    s.graveyard.push_back(std::move(*it));
    s.instances.erase(it);
}

Node* HitTest(Node* n, Vec2 p) {
    if (!n->ActiveSelf() || n->IsDestroyed()) return nullptr;
    const auto& kids = n->Children();
    for (size_t i = kids.size(); i-- > 0;)
        if (Node* hit = HitTest(kids[i].get(), p)) return hit;
    if ((n->Button() || n->BlocksInput()) && n->Contains(p)) return n;
    return nullptr;
}

void SetHeldTree(Node* n, bool held) {
    if (!n || n->IsDestroyed()) return;
    n->SetHeld(held);
    for (const auto& c : n->Children()) SetHeldTree(c.get(), held);
}

int64_t MicrosOf(double seconds) {
    return static_cast<int64_t>(seconds * 1e6);
}

// Within the double-tap time of the last input that opened or closed a form.
bool SoonAfterAFormChange(const UIState& s) {
    if (!s.lastInput.any || !s.lastInput.changedForms) return false;
    const int64_t since = Clock::RealTimeMicros() - s.lastInput.realMicros;
    return since >= 0 && since <= MicrosOf(s.doubleTapSeconds);
}

}  // namespace

// Friend of UIFormLogic: the state changes and their callbacks.
struct UIManagerAccess {
    static void Show(UIFormLogic* f) {
        if (!f->m_root || f->m_root->ActiveSelf()) return;
        if (S().localizer) LocalizeTree(f->m_root);
        f->m_root->SetActive(true);
        Call(f, "OnEnable", [f] { f->OnEnable(); });
    }
    static void Hide(UIFormLogic* f) {
        if (f->m_root) f->m_root->SetActive(false);
    }
    static void Cover(UIFormLogic* f) {
        if (f->m_covered) return;
        f->m_covered = true;
        Call(f, "OnCover", [f] { f->OnCover(); });
    }
    static void Reveal(UIFormLogic* f) {
        if (!f->m_covered) return;
        f->m_covered = false;
        Call(f, "OnReveal", [f] { f->OnReveal(); });
    }
    static void Pause(UIFormLogic* f) {
        if (f->m_paused) return;
        f->m_paused = true;
        Hide(f);
        Call(f, "OnPause", [f] { f->OnPause(); });
    }
    static void Resume(UIFormLogic* f) {
        if (!f->m_paused) return;
        f->m_paused = false;
        Show(f);
        Call(f, "OnResume", [f] { f->OnResume(); });
    }

    static void Refresh(Group& g) {
        bool pause = g.paused;
        bool cover = false;
        auto forms = g.forms;
        for (UIFormLogic* f : forms) {
            if (!f->m_open) continue;
            if (pause) {
                Cover(f);
                Pause(f);
                continue;
            }
            Resume(f);
            if (f->m_pauseCovered) pause = true;
            if (cover) {
                Cover(f);
            } else {
                Reveal(f);
                cover = true;
            }
        }
    }

    static UIFormLogic* Create(const std::string& name, Group& g, void* userData) {
        UIState& s = S();
        auto factory = s.factories.find(name);
        std::unique_ptr<Node> root = LayoutLoader::Load(name);
        if (Arrangements::Current() != Arrangement::Portrait)
            Arrangements::ApplyToForm(name, root.get(), Arrangements::Current());
        std::unique_ptr<UIFormLogic> logic = factory->second ? factory->second() : nullptr;
        if (!logic) throw FormError("UI form '" + name + "': its factory made no form");
        logic->m_name = name;
        root->SetActive(false);
        logic->m_root = g.node->AddChild(std::move(root));
        UIFormLogic* f = logic.get();
        s.instances.push_back(std::move(logic));
        try {
            f->OnInit(userData);
        } catch (...) {
            // A form that could not set itself up is not opened; the caller's guard reports why.
            DropInstance(f);
            throw;
        }
        f->m_created = true;
        return f;
    }

    static int Open(const std::string& name, const std::string& group, bool pauseCovered, void* userData) {
        UIState& s = S();
        if (!s.factories.count(name)) throw FormError("UI form '" + name + "' is not registered.");
        Group* g = FindGroup(group);
        if (!g) throw FormError("UI group '" + group + "' does not exist (opening '" + name + "').");
        UIFormLogic* f = nullptr;
        for (auto it = s.pool.rbegin(); it != s.pool.rend(); ++it) {
            if ((*it)->m_name == name) {
                f = *it;
                s.pool.erase(std::next(it).base());
                break;
            }
        }
        if (f) {
            if (f->m_root->Parent() != g->node) f->m_root->SetParent(g->node);
        } else {
            f = Create(name, *g, userData);
        }
        f->m_root->SetAsLastSibling();
        f->m_serialId = s.nextSerial++;
        f->m_group = group;
        f->m_pauseCovered = pauseCovered;
        f->m_open = true;
        f->m_covered = true;
        f->m_paused = true;
        f->m_focused = {};
        f->m_armedAtRealMicros = 0;
        SetHeldTree(f->m_root, false);
        ++s.formChanges;
        g->forms.insert(g->forms.begin(), f);
        Show(f);
        Call(f, "OnOpen", [f, userData] { f->OnOpen(userData); });
        Refresh(*g);
        if (f->m_paused) Hide(f);  // opened into a paused group
        // A dialog that comes up by itself may meet a key or tap the player meant for what was there.
        if (f->m_open && s.inputDepth == 0 && f->HoldsEarlyInput()) UIManager::HoldInput(f);
        return f->m_serialId;
    }

    static void Close(UIFormLogic* f, bool isShutdown) {
        UIState& s = S();
        if (Node* ring = s.ring.Get(); ring && ring->Parent() == f->m_root) {
            Destroy(ring);
            s.ring = {};
        }
        ++s.formChanges;
        Group* g = FindGroup(f->m_group);
        if (g) g->forms.erase(std::remove(g->forms.begin(), g->forms.end(), f), g->forms.end());
        Cover(f);
        Pause(f);
        f->m_open = false;
        Call(f, "OnClose", [f, isShutdown] { f->OnClose(isShutdown); });
        Hide(f);
        Scheduler::StopRoutines(*f);
        if (g) Refresh(*g);
        f->m_closedAtRealMicros = Clock::RealTimeMicros();
        f->m_armedAtRealMicros = 0;
        SetHeldTree(f->m_root, false);
        s.pool.push_back(f);
        while (s.pool.size() > kPoolLimit) DropInstance(s.pool.front());
        // A dialog that went by itself (a video that ended, a loading screen that gave up) lays bare
        // the form beneath while the player may be aiming at the dialog: that form waits too.
        if (!isShutdown && s.inputDepth == 0 && f->HoldsEarlyInput())
            if (UIFormLogic* beneath = UIManager::KeyForm()) UIManager::HoldInput(beneath);
    }

    static UIFormLogic* FindOpen(int serialId) {
        for (auto& g : S().groups)
            for (UIFormLogic* f : g.forms)
                if (f->m_serialId == serialId && f->m_open) return f;
        return nullptr;
    }

    static NodeRef& Focused(UIFormLogic* f) { return f->m_focused; }
    static bool Paused(const UIFormLogic* f) { return f->m_paused; }
    static bool Open(const UIFormLogic* f) { return f->m_open; }
    static int64_t ClosedAt(const UIFormLogic* f) { return f->m_closedAtRealMicros; }
};

UIFormLogic::~UIFormLogic() = default;

Node* UIFormLogic::TryFind(std::string_view name) const {
    if (!m_root) return nullptr;
    if (m_root->Name() == name) return m_root;
    return m_root->Find(name);
}

Node* UIFormLogic::Find(std::string_view name) const {
    Node* n = TryFind(name);
    if (!n) throw FormError("Form '" + m_name + "': widget '" + std::string(name) + "' not found");
    return n;
}

void UIFormLogic::Bind(std::string_view buttonNode, std::string handlerName, std::function<void()> onClick) {
    Find(buttonNode)->SetOnClick(std::move(onClick), std::move(handlerName));
}

void UIFormLogic::Close() {
    if (m_open) UIManager::CloseUIForm(m_serialId);
}

void UIManager::RegisterForm(const std::string& name, Factory factory) {
    S().factories[name] = std::move(factory);
}

bool UIManager::IsRegistered(const std::string& name) {
    return S().factories.count(name) > 0;
}

std::vector<std::string> UIManager::RegisteredForms() {
    std::vector<std::string> names;
    for (const auto& [name, factory] : S().factories) names.push_back(name);
    return names;
}

void UIManager::AddGroup(const std::string& group) {
    AddGroupTo(S(), group);
}

int UIManager::OpenUIForm(const std::string& name, const std::string& group, bool pauseCoveredUIForm,
                          void* userData) {
    return UIManagerAccess::Open(name, group, pauseCoveredUIForm, userData);
}

void UIManager::CloseUIForm(int serialId) {
    UIFormLogic* f = UIManagerAccess::FindOpen(serialId);
    if (!f) throw FormError("Can not find UI form '" + std::to_string(serialId) + "'.");
    UIManagerAccess::Close(f, false);
}

bool UIManager::HasUIForm(int serialId) {
    return UIManagerAccess::FindOpen(serialId) != nullptr;
}

UIFormLogic* UIManager::GetUIForm(int serialId) {
    return UIManagerAccess::FindOpen(serialId);
}

UIFormLogic* UIManager::GetUIForm(const std::string& name) {
    for (UIFormLogic* f : OpenForms())
        if (f->Name() == name) return f;
    return nullptr;
}

std::vector<UIFormLogic*> UIManager::OpenForms() {
    std::vector<UIFormLogic*> out;
    auto& groups = S().groups;
    for (auto g = groups.rbegin(); g != groups.rend(); ++g)
        for (UIFormLogic* f : g->forms) out.push_back(f);
    return out;
}

bool UIManager::RunUntilFirstForm(const std::function<bool()>& frame, int limitFrames) {
    for (int i = 0; i < limitFrames && OpenForms().empty(); ++i)
        if (!frame()) break;
    return !OpenForms().empty();
}

std::vector<std::string> UIManager::GroupNames() {
    std::vector<std::string> out;
    for (const auto& g : S().groups) out.push_back(g.name);
    return out;
}

void UIManager::PauseGroup(const std::string& group, bool paused) {
    Group* g = FindGroup(group);
    if (!g) throw FormError("UI group '" + group + "' does not exist.");
    if (g->paused == paused) return;
    g->paused = paused;
    UIManagerAccess::Refresh(*g);
}

namespace {

// The node a tap at the point would reach, and the form it belongs to (null for what lies over the
// forms, such as an ad banner). The UI root's children are walked from the top of the drawing order:
// a group node stands for its forms (top form first), anything else is hit-tested as it is.
std::pair<Node*, UIFormLogic*> TapTarget(Vec2 designPoint) {
    UIState& s = S();
    const auto& layers = s.root->Children();
    for (size_t i = layers.size(); i-- > 0;) {
        Node* layer = layers[i].get();
        const Group* group = nullptr;
        for (const auto& g : s.groups)
            if (g.node == layer) group = &g;
        if (!group) {
            if (Node* hit = HitTest(layer, designPoint)) return {hit, nullptr};
            continue;
        }
        if (!layer->ActiveSelf()) continue;
        for (UIFormLogic* f : group->forms) {
            Node* root = f->Root();
            if (!root || !root->ActiveInHierarchy()) continue;
            if (Node* hit = HitTest(root, designPoint)) return {hit, f};
        }
    }
    return {nullptr, nullptr};
}

// The second half of a double tap whose first half opened or closed a form.
bool SecondHalfOfADoubleTap(const UIState& s, Vec2 point) {
    if (!s.lastInput.pointer || !SoonAfterAFormChange(s)) return false;
    const float dx = point.x - s.lastInput.point.x;
    const float dy = point.y - s.lastInput.point.y;
    return dx * dx + dy * dy <= UIManager::kDoubleTapRadius * UIManager::kDoubleTapRadius;
}

}  // namespace

Node* UIManager::NodeAt(Vec2 designPoint) {
    return TapTarget(designPoint).first;
}

// A tap (pointer) or a key's press at a point. A form that is not armed yet swallows it.
static Node* Deliver(Vec2 designPoint, bool pointer) {
    UIState& s = S();
    auto [hit, f] = TapTarget(designPoint);
    const bool swallowed = (pointer && SecondHalfOfADoubleTap(s, designPoint)) || (f && !f->TakesInput());
    if (swallowed) s.inputSwallowed = true;
    if (hit && !swallowed) {
        if (ButtonWidget* b = hit->Button(); b && b->interactable && b->onClick) {
            auto onClick = b->onClick;  // the handler may replace itself
            std::string what = "Button '" + hit->Name() + "' of form '" + (f ? f->Name() : "(none)") + "'";
            Guarded(what.c_str(), onClick);
        }
    }
    return hit;
}

Node* UIManager::DispatchTap(Vec2 designPoint) {
    BeginPlayerInput();
    Node* hit = Deliver(designPoint, true);
    UIState& s = S();
    if (s.inputDepth == 1) {
        if (!s.inputSwallowed)
            s.lastInput = {true, true, designPoint, Clock::RealTimeMicros(),
                           s.formChanges != s.changesAtInputStart};
        s.inputSwallowed = false;  // the outermost end records nothing more
        s.lastInputRecorded = true;
    }
    EndPlayerInput();
    return hit;
}

void UIManager::BeginPlayerInput() {
    UIState& s = S();
    if (s.inputDepth++ == 0) {
        s.changesAtInputStart = s.formChanges;
        s.inputSwallowed = false;
        s.lastInputRecorded = false;
    }
}

void UIManager::EndPlayerInput() {
    UIState& s = S();
    if (s.inputDepth == 0 || --s.inputDepth > 0) return;
    // A key (or anything else the player did but a tap, which recorded itself with its point).
    if (!s.lastInputRecorded && !s.inputSwallowed)
        s.lastInput = {true, false, {}, Clock::RealTimeMicros(), s.formChanges != s.changesAtInputStart};
    s.inputSwallowed = false;
    s.lastInputRecorded = false;
}

bool UIManager::InPlayerInput() {
    return S().inputDepth > 0;
}

double UIManager::DoubleTapSeconds() {
    return S().doubleTapSeconds;
}

void UIManager::SetDoubleTapSeconds(double seconds) {
    if (seconds > 0 && seconds <= 5) S().doubleTapSeconds = seconds;
}

void UIManager::HoldInput(UIFormLogic* form) {
    if (!form || !form->m_root) return;
    form->m_armedAtRealMicros = Clock::RealTimeMicros() + MicrosOf(kArmSeconds);
    SetHeldTree(form->m_root, true);
    Clock::WakeWithin(MicrosOf(kArmSeconds));
}

bool UIFormLogic::TakesInput() const {
    return m_armedAtRealMicros == 0 || Clock::RealTimeMicros() >= m_armedAtRealMicros;
}

bool UIManager::TakesKeys() {
    UIFormLogic* f = KeyForm();
    return !SoonAfterAFormChange(S()) && (!f || f->TakesInput());
}

namespace {
// A key goes nowhere while the form it would reach is not armed, and just after the player's
// input opened or closed a form (the same key pressed twice). It counts as swallowed.
bool KeyHeld() {
    if (UIManager::TakesKeys()) return false;
    S().inputSwallowed = true;
    return true;
}
}  // namespace

Node* UIManager::PressAt(Vec2 designPoint) {
    // A key press is meant: no double tap to guard against, and none to remember.
    return Deliver(designPoint, false);
}

bool UIManager::IsCoveredFromAbove(const UIFormLogic* form) {
    if (!form || !UIManagerAccess::Open(form)) return false;
    if (form->IsCovered() || form->IsPaused()) return true;
    bool above = false;
    for (const auto& g : S().groups) {
        if (above) {
            if (!g.node->ActiveSelf()) continue;
            for (UIFormLogic* f : g.forms)
                if (UIManagerAccess::Open(f) && !UIManagerAccess::Paused(f)) return true;
        } else if (g.name == form->GroupName()) {
            above = true;
        }
    }
    return false;
}

bool UIManager::DispatchBackKey() {
    // Only the form on top hears it: a dialog without a back action keeps it from the screen beneath,
    // as it keeps taps.
    BeginPlayerInput();
    bool handled = false;
    if (KeyHeld()) {
        handled = true;
    } else {
        for (UIFormLogic* f : OpenForms()) {
            if (!UIManagerAccess::Open(f) || UIManagerAccess::Paused(f)) continue;
            Call(f, "OnBackKey", [&] { handled = f->OnBackKey(); });
            break;
        }
    }
    EndPlayerInput();
    return handled;
}

namespace {

constexpr float kRingPad = 14;
constexpr float kRingWidth = 8;
constexpr Color kRingColor{255, 209, 102, 255};

bool Within(const Node* n, const Node* ancestor) {
    for (; n; n = n->Parent())
        if (n == ancestor) return true;
    return false;
}

void CollectFocusable(Node* n, std::vector<Node*>& out) {
    if (!n->ActiveSelf() || n->IsDestroyed()) return;
    if (const ButtonWidget* b = n->Button();
        b && b->interactable && Within(UIManager::NodeAt(n->WorldPosition()), n))
        out.push_back(n);
    for (const auto& c : n->Children()) CollectFocusable(c.get(), out);
}

// Keeps the form's focus on a button the ring may visit: the one it has, else the main button, else
// the first.
Node* EnsureFocus(UIFormLogic* f) {
    std::vector<Node*> list = UIManager::FocusableButtons(f);
    NodeRef& focused = UIManagerAccess::Focused(f);
    Node* cur = focused.Get();
    if (cur && std::find(list.begin(), list.end(), cur) != list.end()) return cur;
    Node* pick = list.empty() || f->FocusOnlyMainButton() ? nullptr : list.front();
    const std::string main = f->MainButton();
    for (Node* n : list)
        if (!main.empty() && n->Name() == main) pick = n;
    focused = NodeRef(pick);
    return pick;
}

void SetIfChanged(Node* n, Vec2 pos, Vec2 size) {
    if (n->LocalPosition().x != pos.x || n->LocalPosition().y != pos.y) n->SetLocalPosition(pos);
    if (n->Size().x != size.x || n->Size().y != size.y) n->SetSize(size);
}

Node* MakeRing(Node* parent) {
    Node* ring = parent->CreateChild("focus_ring");
    for (const char* bar : {"ring_top", "ring_bottom", "ring_left", "ring_right"})
        ring->CreateChild(bar)->AddImage(kRingColor, 0);
    return ring;
}

}  // namespace

void UIManager::RefreshFocusRing() {
    UIState& s = S();
    UIFormLogic* f = s.keyboard ? KeyForm() : nullptr;
    // No ring while keys go nowhere: it comes up once the form takes them.
    const bool waiting = f && (!f->TakesInput() || SoonAfterAFormChange(s));
    if (waiting) {
        const int64_t now = Clock::RealTimeMicros();
        int64_t until = f->m_armedAtRealMicros;
        if (SoonAfterAFormChange(s))
            until = std::max(until, s.lastInput.realMicros + MicrosOf(s.doubleTapSeconds));
        Clock::WakeWithin(std::max<int64_t>(until - now, 0) + 1000);
    }
    Node* target = f && !waiting && f->UsesFocusRing() ? EnsureFocus(f) : nullptr;
    Node* ring = s.ring.Get();
    if (!target) {
        if (ring && ring->ActiveSelf()) ring->SetActive(false);
        return;
    }
    if (ring && ring->Parent() != f->Root()) {
        Destroy(ring);
        ring = nullptr;
    }
    if (!ring) {
        ring = MakeRing(f->Root());
        s.ring = NodeRef(ring);
    }
    if (ring->SiblingIndex() != static_cast<int>(f->Root()->ChildCount()) - 1) ring->SetAsLastSibling();
    if (!ring->ActiveSelf()) ring->SetActive(true);
    // The ring's place in the form root's space (forms' roots are neither scaled nor turned).
    const Vec2 centre = target->WorldPosition();
    const Vec2 rootPos = f->Root()->WorldPosition();
    const float scale = target->WorldScale();
    const float w = target->Size().x * scale + 2 * kRingPad, h = target->Size().y * scale + 2 * kRingPad;
    SetIfChanged(ring, {centre.x - rootPos.x, centre.y - rootPos.y}, {w, h});
    SetIfChanged(ring->Child(0), {0, -(h - kRingWidth) / 2}, {w, kRingWidth});
    SetIfChanged(ring->Child(1), {0, (h - kRingWidth) / 2}, {w, kRingWidth});
    SetIfChanged(ring->Child(2), {-(w - kRingWidth) / 2, 0}, {kRingWidth, h});
    SetIfChanged(ring->Child(3), {(w - kRingWidth) / 2, 0}, {kRingWidth, h});
}

UIFormLogic* UIManager::KeyForm() {
    for (UIFormLogic* f : OpenForms()) {
        if (!UIManagerAccess::Open(f) || UIManagerAccess::Paused(f)) continue;
        if (!f->Root() || !f->Root()->ActiveInHierarchy()) continue;
        return f;
    }
    return nullptr;
}

std::vector<Node*> UIManager::FocusableButtons(const UIFormLogic* form) {
    std::vector<Node*> out;
    if (form && form->Root()) CollectFocusable(form->Root(), out);
    return out;
}

Node* UIManager::FocusedButton() {
    UIFormLogic* f = KeyForm();
    if (!f || !f->UsesFocusRing()) return nullptr;
    return EnsureFocus(f);
}

bool UIManager::KeyboardActive() {
    return S().keyboard;
}

void UIManager::PointerUsed() {
    S().keyboard = false;
    RefreshFocusRing();
}

Node* UIManager::PressButton(Node* button) {
    if (!button || button->IsDestroyed()) return nullptr;
    return PressAt(button->WorldPosition());
}

bool UIManager::DispatchKey(Key key, KeyMods mods) {
    S().keyboard = true;
    BeginPlayerInput();
    const bool handled = DispatchKeyNow(key, mods);
    EndPlayerInput();
    return handled;
}

bool UIManager::DispatchKeyNow(Key key, KeyMods mods) {
    UIFormLogic* f = KeyForm();
    if (!f) return false;
    if (KeyHeld()) {
        RefreshFocusRing();
        return true;
    }
    bool handled = false;
    if (auto shortcuts = S().shortcuts) {
        Guarded("Shortcut", [&] { handled = shortcuts(key, mods); });
        if (handled) {
            RefreshFocusRing();
            return true;
        }
        f = KeyForm();
        if (!f) return false;
    }
    Call(f, "OnKey", [&] { handled = f->OnKey(key, mods); });
    if (!handled && f->UsesFocusRing() && UIManagerAccess::Open(f)) {
        std::vector<Node*> list = FocusableButtons(f);
        Node* cur = EnsureFocus(f);
        auto at = std::find(list.begin(), list.end(), cur);
        const long n = static_cast<long>(list.size());
        const long i = at == list.end() ? 0 : at - list.begin();
        long step = 0;
        if ((key == Key::Tab && !mods.shift) || key == Key::Right || key == Key::Down) step = 1;
        if ((key == Key::Tab && mods.shift) || key == Key::Left || key == Key::Up) step = -1;
        if (step != 0 && n > 0) {
            // From no focus at all, forward goes to the first button and back to the last.
            const long next = cur ? (i + step + n) % n : (step > 0 ? 0 : n - 1);
            UIManagerAccess::Focused(f) = NodeRef(list[static_cast<size_t>(next)]);
            handled = true;
        } else if ((key == Key::Return || key == Key::Space) && cur) {
            PressButton(cur);
            handled = true;
        }
    }
    RefreshFocusRing();
    return handled;
}

void UIManager::SetShortcuts(std::function<bool(Key, KeyMods)> shortcuts) {
    S().shortcuts = std::move(shortcuts);
}

Node* UIManager::UIRoot() {
    return S().root.get();
}

void UIManager::Update(float elapseSeconds, float realElapseSeconds) {
    UIState& s = S();
    s.graveyard.clear();
    std::vector<UIFormLogic*> nested;  // an update run from a form's update takes its own snapshot
    std::vector<UIFormLogic*>& forms = s.inUpdate ? nested : s.updating;
    const bool outer = !s.inUpdate;
    s.inUpdate = true;
    for (auto& g : s.groups) {
        if (g.forms.empty()) continue;
        forms.assign(g.forms.begin(), g.forms.end());
        for (UIFormLogic* f : forms) {
            if (!UIManagerAccess::Open(f)) continue;
            if (UIManagerAccess::Paused(f)) break;
            Call(f, "OnUpdate", [&] { f->OnUpdate(elapseSeconds, realElapseSeconds); });
        }
    }
    forms.clear();
    if (outer) s.inUpdate = false;
    // Forms whose wait for input is over show their buttons armed again.
    const int64_t armNow = Clock::RealTimeMicros();
    for (auto& g : s.groups)
        for (UIFormLogic* f : g.forms) {
            if (f->m_armedAtRealMicros == 0) continue;
            if (armNow >= f->m_armedAtRealMicros) {
                f->m_armedAtRealMicros = 0;
                SetHeldTree(f->m_root, false);
            } else {
                Clock::WakeWithin(f->m_armedAtRealMicros - armNow);
            }
        }
    RefreshFocusRing();
    int64_t now = Clock::RealTimeMicros();
    std::vector<UIFormLogic*> expired;
    for (UIFormLogic* f : s.pool)
        if (now - UIManagerAccess::ClosedAt(f) > kPoolIdleMicros) expired.push_back(f);
    for (UIFormLogic* f : expired) DropInstance(f);
}

size_t UIManager::PooledCount() {
    return S().pool.size();
}

void UIManager::SetLocalizer(std::function<std::string(const std::string&)> localizer) {
    S().localizer = std::move(localizer);
}

std::string UIManager::Localize(const std::string& key) {
    auto loc = S().localizer;
    if (!loc) return key;
    std::string out = key;
    Guarded("Localizer", [&] { out = loc(key); });
    return out;
}

void UIManager::RelocalizeOpenForms() {
    if (!S().localizer) return;
    // Everything under the root: the open forms, the pooled ones and what lies over them (the ad
    // banner); then each open form writes again the texts it makes itself.
    LocalizeTree(S().root.get());
    for (UIFormLogic* f : OpenForms())
        if (UIManagerAccess::Open(f)) Call(f, "OnLanguageChanged", [f] { f->OnLanguageChanged(); });
}

void UIManager::CloseAll(bool isShutdown) {
    for (UIFormLogic* f : OpenForms())
        if (UIManagerAccess::Open(f)) UIManagerAccess::Close(f, isShutdown);
}

void UIManager::ArrangementChanged() {
    UIState& s = S();
    const Vec2 design = Arrangements::DesignSize();
    s.root->SetLocalPosition({design.x / 2, design.y / 2});
    s.root->SetSize(design);
    for (auto& g : s.groups) g.node->SetSize(design);
    std::vector<UIFormLogic*> forms;
    for (auto& f : s.instances) forms.push_back(f.get());
    for (UIFormLogic* f : forms) {
        Arrangements::ApplyToForm(f->m_name, f->m_root, Arrangements::Current());
        Guarded("arranging a form", [f] { f->OnArrangementChanged(); });
    }
}

void UIManager::Reset() {
    UIState& s = S();
    // A new process: no callbacks, just forget every form and node.
    s.pool.clear();
    for (auto& g : s.groups) g.forms.clear();
    auto instances = std::move(s.instances);
    s.instances.clear();
    instances.clear();
    s.graveyard.clear();
    s.nextSerial = 1;
    s.localizer = nullptr;
    s.shortcuts = nullptr;
    s.keyboard = false;
    s.ring = {};
    s.lastInput = {};
    s.inputDepth = 0;
    s.inputSwallowed = false;
    s.lastInputRecorded = false;
    Build(s);
}

}  // namespace numerge::platform
