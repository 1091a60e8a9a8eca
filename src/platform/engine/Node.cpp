/*
 * Keeps the tree of nodes and works out where each one stands in the world. World transforms are
 * computed on demand through the parents and kept until a move, scale, turn or new parent drops
 * them for the whole subtree. Changes to the tree raise one scene-wide counter, so a caller can
 * compare it with the value it saw last. Removal takes two steps: Destroy flags the subtree and
 * kills its handles at once, and FlushDestroyed later unlinks and frees it.
 */
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace numerge::platform {

namespace {

struct SceneState {
    uint64_t version = 1;
    // Roots of destroyed subtrees still hanging in their parents.
    std::vector<Node*> pending;
};

// Allocated once and not freed, so nodes that die during static destruction at program exit can
// still reach the pending list.
SceneState& Scene() {
    static SceneState* state = new SceneState;
    return *state;
}

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Clockwise on screen (y grows downwards).
Vec2 Rotate(Vec2 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * kDegToRad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

const std::string kEmpty;

void ForgetPending(Node* node) {
    auto& p = Scene().pending;
    p.erase(std::remove(p.begin(), p.end(), node), p.end());
}

}  // namespace

// Shares the node's token, not the node, so a handle does not keep its node alive. A null node
// gives an empty handle.
NodeRef::NodeRef(Node* node) {
    if (node) m_token = node->m_token;
}

Node::Node(std::string name) : m_name(std::move(name)), m_token(std::make_shared<NodeToken>()) {
    m_token->node = this;
}

Node::~Node() {
    m_token->node = nullptr;
    // A flagged node can be freed outside FlushDestroyed, for example when its parent is deleted
    // first. Its pointer must leave the pending list then, or the flush would follow it into freed
    // memory.
    if (m_destroyed) ForgetPending(this);
    // Children go first so their handles die while the parent still exists.
    m_children.clear();
}

void Node::SetName(std::string name) {
    m_name = std::move(name);
    SceneGraph::MarkChanged();
}

void Node::SetLocalPosition(Vec2 p) {
    if (m_localPosition == p) return;  // unchanged values do not ask for a redraw
    m_localPosition = p;
    TransformChanged();
    SceneGraph::MarkChanged();
}

Node::World Node::WorldTransform() const {
    if (m_worldKnown) return m_world;
    // Each level composes the same way as the world getters: parent first.
    if (!m_parent) {
        m_world = {m_localPosition, m_scale, m_rotation};
    } else {
        // Asking the parent also fills its kept value, so known values here imply known values
        // above, which TransformChanged relies on to stop early. With the parent at (100, 50),
        // scale 2 and rotation 90, a local (10, 0) is scaled to (20, 0), turned to (0, 20) and
        // lands at (100, 70).
        const World p = m_parent->WorldTransform();
        m_world = {p.position + Rotate(m_localPosition * p.scale, p.rotation), p.scale * m_scale,
                   p.rotation + m_rotation};
    }
    m_worldKnown = true;
    return m_world;
}

void Node::TransformChanged() {
    if (!m_worldKnown) return;
    m_worldKnown = false;
    for (const auto& c : m_children)
        if (c->m_worldKnown) c->TransformChanged();
}

Vec2 Node::WorldPosition() const {
    return WorldTransform().position;
}

void Node::SetWorldPosition(Vec2 p) {
    if (!m_parent) {
        SetLocalPosition(p);
        return;
    }
    // Undoes WorldTransform in reverse. With the parent at (100, 50), scale 2 and rotation 90, the
    // target (100, 70) gives (0, 20), then (20, 0), then the local (10, 0).
    const World parent = m_parent->WorldTransform();
    Vec2 d = Rotate(p - parent.position, -parent.rotation);
    float s = parent.scale;
    // A parent scaled to 0 puts its children on its own centre whatever their local position, so
    // the offset is kept undivided.
    SetLocalPosition(s != 0 ? d * (1.0f / s) : d);
}

void Node::SetScale(float s) {
    if (m_scale == s) return;
    m_scale = s;
    TransformChanged();
    SceneGraph::MarkChanged();
}

float Node::WorldScale() const {
    return WorldTransform().scale;
}

void Node::SetRotation(float degrees) {
    if (m_rotation == degrees) return;
    m_rotation = degrees;
    TransformChanged();
    SceneGraph::MarkChanged();
}

float Node::WorldRotation() const {
    return WorldTransform().rotation;
}

void Node::SetSize(Vec2 s) {
    if (m_size == s) return;
    m_size = s;
    SceneGraph::MarkChanged();
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->m_parent)
        if (!n->m_active || n->m_destroyed) return false;
    return true;
}

void Node::SetActive(bool active) {
    if (m_active == active) return;
    m_active = active;
    SceneGraph::MarkChanged();
}

void Node::SetBlocksInput(bool b) {
    m_blocksInput = b;
    SceneGraph::MarkChanged();
}

Node* Node::Child(size_t index) const {
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
    if (!child) throw std::invalid_argument("Node '" + m_name + "': AddChild with no node");
    // Holding this node or one of its parents would close a loop that WorldTransform and
    // ActiveInHierarchy would follow without end.
    for (const Node* n = this; n; n = n->m_parent)
        if (n == child.get()) throw std::invalid_argument("Node '" + m_name + "': a node cannot hold itself");
    child->m_parent = this;
    child->TransformChanged();
    m_children.push_back(std::move(child));
    SceneGraph::MarkChanged();
    return m_children.back().get();
}

Node* Node::CreateChild(std::string name) {
    return AddChild(std::make_unique<Node>(std::move(name)));
}

void Node::SetParent(Node* parent) {
    if (parent == m_parent) {
        SetAsLastSibling();
        return;
    }
    if (!parent || !m_parent)
        throw std::invalid_argument("Node '" + m_name + "': SetParent moves a node between two parents");
    for (const Node* n = parent; n; n = n->m_parent)
        if (n == this)
            throw std::invalid_argument("Node '" + m_name + "': cannot move under its own subtree");
    Vec2 world = WorldPosition();
    auto& siblings = m_parent->m_children;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    // Ownership is taken out first; erasing a slot that still held the node would delete it inside
    // its own method.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    m_parent = parent;
    TransformChanged();
    parent->m_children.push_back(std::move(self));
    // Needs the new m_parent in place. Local scale and rotation are not adjusted, so the node may
    // look larger or turned under its new parent.
    SetWorldPosition(world);
    SceneGraph::MarkChanged();
}

int Node::SiblingIndex() const {
    if (!m_parent) return 0;
    const auto& s = m_parent->m_children;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& s = m_parent->m_children;
    int from = SiblingIndex();
    // The index is the place after the move, clamped to the list. Moving B in A, B, C, D to 3
    // leaves A, C, D and inserts at 3, giving A, C, D, B.
    int to = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
    if (from == to) return;
    std::unique_ptr<Node> self = std::move(s[from]);
    s.erase(s.begin() + from);
    s.insert(s.begin() + to, std::move(self));
    SceneGraph::MarkChanged();
}

void Node::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

void Node::SetAsLastSibling() {
    if (m_parent) SetSiblingIndex(static_cast<int>(m_parent->m_children.size()) - 1);
}

// Destroyed children stay listed until the flush; skipping them lets a new child of the same name
// be found in the same frame.
Node* Node::FindChild(std::string_view name) const {
    for (const auto& c : m_children)
        if (!c->m_destroyed && c->m_name == name) return c.get();
    return nullptr;
}

Node* Node::Find(std::string_view nameOrPath) const {
    // In a path each part must name a direct child of the node before it, and a missing part ends
    // the walk with null. The bound allows a last empty part, so "a/" asks for a child of a with
    // an empty name.
    if (nameOrPath.find('/') != std::string_view::npos) {
        const Node* n = this;
        size_t start = 0;
        while (n && start <= nameOrPath.size()) {
            size_t end = nameOrPath.find('/', start);
            if (end == std::string_view::npos) end = nameOrPath.size();
            n = n->FindChild(nameOrPath.substr(start, end - start));
            start = end + 1;
        }
        return const_cast<Node*>(n);
    }
    for (const auto& c : m_children) {
        if (c->m_destroyed) continue;
        if (c->m_name == nameOrPath) return c.get();
        if (Node* found = c->Find(nameOrPath)) return found;
    }
    return nullptr;
}

ImageWidget& Node::AddImage(Color color, float cornerRadius) {
    m_image = ImageWidget{color, cornerRadius, {}};
    SceneGraph::MarkChanged();
    return *m_image;
}

TextWidget& Node::AddText(std::string text) {
    m_text = TextWidget{};
    m_text->text = std::move(text);
    SceneGraph::MarkChanged();
    return *m_text;
}

ButtonWidget& Node::AddButton(std::function<void()> onClick) {
    // Starts from a fresh button, so an earlier handler name, held state and interactable flag are
    // lost; SetOnClick keeps them.
    m_button = ButtonWidget{};
    m_button->onClick = std::move(onClick);
    SceneGraph::MarkChanged();
    return *m_button;
}

void Node::SetText(std::string text) {
    if (m_text && m_text->text == text) return;  // the clock sets its text every frame
    if (!m_text) m_text = TextWidget{};
    m_text->text = std::move(text);
    SceneGraph::MarkChanged();
}

const std::string& Node::GetText() const {
    return m_text ? m_text->text : kEmpty;
}

void Node::SetTextColor(Color c) {
    if (m_text && m_text->color == c) return;
    if (!m_text) m_text = TextWidget{};
    m_text->color = c;
    SceneGraph::MarkChanged();
}

void Node::SetImageColor(Color c) {
    if (m_image && m_image->color == c) return;
    if (!m_image) m_image = ImageWidget{};
    m_image->color = c;
    SceneGraph::MarkChanged();
}

void Node::SetInteractable(bool interactable) {
    if (!m_button || m_button->interactable == interactable) return;
    m_button->interactable = interactable;
    SceneGraph::MarkChanged();
}

void Node::SetHeld(bool held) {
    if (!m_button || m_button->held == held) return;
    m_button->held = held;
    SceneGraph::MarkChanged();
}

void Node::SetOnClick(std::function<void()> onClick, std::string handler) {
    if (!m_button) m_button = ButtonWidget{};
    m_button->onClick = std::move(onClick);
    if (!handler.empty()) m_button->handler = std::move(handler);
    SceneGraph::MarkChanged();
}

// The copy gets its own token, so handles to the original do not follow it. Click handlers are
// copied with what they captured: one that captured a node of the template still refers to that
// node.
std::unique_ptr<Node> Node::Clone() const {
    auto copy = std::make_unique<Node>(m_name);
    copy->m_localPosition = m_localPosition;
    copy->m_scale = m_scale;
    copy->m_rotation = m_rotation;
    copy->m_size = m_size;
    copy->m_active = m_active;
    copy->m_blocksInput = m_blocksInput;
    copy->m_image = m_image;
    copy->m_text = m_text;
    copy->m_button = m_button;
    for (const auto& c : m_children) {
        if (c->m_destroyed) continue;
        auto child = c->Clone();
        child->m_parent = copy.get();
        copy->m_children.push_back(std::move(child));
    }
    SceneGraph::MarkChanged();
    return copy;
}

bool Node::Contains(Vec2 worldPoint) const {
    const World w = WorldTransform();
    float s = std::fabs(w.scale);
    // Turns the point back into the node's own axes instead of turning the rectangle. Edges count
    // as inside, and the absolute scale lets a mirrored node be hit: size 100 by 100 at scale 2
    // reaches 100 units from the centre on each axis.
    Vec2 d = Rotate(worldPoint - w.position, -w.rotation);
    return std::fabs(d.x) <= m_size.x * s * 0.5f && std::fabs(d.y) <= m_size.y * s * 0.5f;
}

Node* Instantiate(const Node& templ, Node* parent) {
    if (!parent) throw std::invalid_argument("Instantiate '" + templ.Name() + "': no parent");
    Node* n = parent->AddChild(templ.Clone());
    n->SetActive(true);
    return n;
}

namespace {
// Sets no flag itself: it drops the pending entries of nodes destroyed earlier in this subtree. It
// runs before Kill, while the flag still tells those from the nodes dying now.
void MarkDestroyed(Node* n) {
    if (n->IsDestroyed()) ForgetPending(n);  // an ancestor now carries it
    for (const auto& c : n->Children()) MarkDestroyed(c.get());
}
}  // namespace

void Destroy(Node* node) {
    if (!node || node->m_destroyed) return;
    MarkDestroyed(node);
    // Every handle into the subtree dies now; the memory goes at the end of the frame.
    struct Walk {
        static void Kill(Node* n) {
            n->m_destroyed = true;
            n->m_token->node = nullptr;
            for (const auto& c : n->m_children) Kill(c.get());
        }
    };
    Walk::Kill(node);
    if (node->m_parent) Scene().pending.push_back(node);
    SceneGraph::MarkChanged();
}

uint64_t SceneGraph::Version() {
    return Scene().version;
}

void SceneGraph::MarkChanged() {
    ++Scene().version;
}

void SceneGraph::FlushDestroyed() {
    if (Scene().pending.empty()) return;  // most frames destroy nothing
    auto& pending = Scene().pending;
    // The list is read afresh on each turn, because freeing a node runs ForgetPending for its
    // flagged children, which edits this list.
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        Node* parent = n->m_parent;
        if (!parent) continue;
        auto& s = parent->m_children;
        auto it = std::find_if(s.begin(), s.end(), [n](const auto& c) { return c.get() == n; });
        if (it == s.end()) continue;
        // Taken out before the erase, so the destructors run when the sibling list is whole again.
        std::unique_ptr<Node> doomed = std::move(*it);
        s.erase(it);
        n->m_destroyed = false;  // already out of the list; skip ForgetPending in the destructor
        doomed.reset();
    }
}

size_t SceneGraph::PendingDestroyCount() {
    return Scene().pending.size();
}

}  // namespace numerge::platform
