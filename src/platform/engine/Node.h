#pragma once
// The scene graph: named nodes with a transform, an active flag, children in sibling order and
// optional widgets (image, text, button). A parent owns its children. Everything that may outlive a
// node (tweens, delayed calls, listeners) holds a NodeRef, which goes dead when the node is destroyed.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Types.h"

namespace numerge::platform {

class Node;

// Shared between a node and its handles; the node clears `node` when it is destroyed.
struct NodeToken {
    Node* node = nullptr;
};

// A weak handle to a node. Get() is null once the node has been destroyed.
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(Node* node);  // NOLINT: implicit on purpose, handles are made from nodes everywhere
    Node* Get() const { return m_token ? m_token->node : nullptr; }
    Node* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const NodeRef& o) const { return Get() == o.Get(); }

private:
    std::shared_ptr<NodeToken> m_token;
};

struct ImageWidget {
    Color color;
    float cornerRadius = 0;  // design pixels; 0 draws a plain rectangle
    std::string sprite;      // optional named picture (icons); empty draws a block
};

enum class TextAlign { Left, Center, Right };

struct TextWidget {
    std::string text;
    float fontSize = 48;
    Color color{0, 0, 0, 255};
    TextAlign align = TextAlign::Center;
    bool bold = false;
    // Dictionary key: when set, the text is (re)localized each time the node's form is shown.
    std::string key;
};

struct ButtonWidget {
    bool interactable = true;
    // Drawn as not yet armed: its dialog came up by itself a moment ago and takes no input yet.
    bool held = false;
    // The method the button calls, as the game code names it ("StartGame", "Buy(2)"); used by
    // scripted play to press a button by its handler.
    std::string handler;
    std::function<void()> onClick;
};

class Node {
public:
    explicit Node(std::string name = {});
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name);

    // Transform. Positions are the node's centre. World values go through the parents
    // (uniform scale and rotation of each parent apply to its children).
    Vec2 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vec2 p);
    Vec2 WorldPosition() const;
    void SetWorldPosition(Vec2 p);
    float Scale() const { return m_scale; }
    void SetScale(float s);
    float WorldScale() const;
    float Rotation() const { return m_rotation; }  // degrees, clockwise
    void SetRotation(float degrees);
    float WorldRotation() const;
    Vec2 Size() const { return m_size; }
    void SetSize(Vec2 s);

    // Shown / hidden. A hidden node hides its subtree and takes it out of input.
    bool ActiveSelf() const { return m_active; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // A blocker takes taps even without a button (a dialog backdrop, the guide mask, a lock).
    bool BlocksInput() const { return m_blocksInput; }
    void SetBlocksInput(bool b);

    // Hierarchy and sibling order (first child is drawn first, beneath the later ones).
    Node* Parent() const { return m_parent; }
    size_t ChildCount() const { return m_children.size(); }
    Node* Child(size_t index) const;
    const std::vector<std::unique_ptr<Node>>& Children() const { return m_children; }
    Node* AddChild(std::unique_ptr<Node> child);
    Node* CreateChild(std::string name);
    // Moves this node under another parent (as its last child), keeping its world position.
    void SetParent(Node* parent);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    // First descendant with that name, depth first in sibling order; a "a/b/c" path walks children.
    Node* Find(std::string_view nameOrPath) const;
    Node* FindChild(std::string_view name) const;

    // Widgets.
    ImageWidget* Image() { return m_image ? &*m_image : nullptr; }
    const ImageWidget* Image() const { return m_image ? &*m_image : nullptr; }
    TextWidget* Text() { return m_text ? &*m_text : nullptr; }
    const TextWidget* Text() const { return m_text ? &*m_text : nullptr; }
    ButtonWidget* Button() { return m_button ? &*m_button : nullptr; }
    const ButtonWidget* Button() const { return m_button ? &*m_button : nullptr; }
    ImageWidget& AddImage(Color color = {}, float cornerRadius = 0);
    TextWidget& AddText(std::string text = {});
    ButtonWidget& AddButton(std::function<void()> onClick = {});
    // Convenience setters that also mark the scene as changed (use them rather than writing the
    // widget structs directly, so the window knows it must redraw).
    void SetText(std::string text);      // adds a text widget when missing
    const std::string& GetText() const;  // "" without a text widget
    void SetTextColor(Color c);
    void SetImageColor(Color c);              // adds an image widget when missing
    void SetInteractable(bool interactable);  // no-op without a button
    void SetHeld(bool held);                  // no-op without a button
    void SetOnClick(std::function<void()> onClick, std::string handler = {});

    // Lifetime.
    NodeRef Ref() { return NodeRef(this); }
    bool IsDestroyed() const { return m_destroyed; }
    // Deep copy of this subtree (widgets and click handlers included), not attached anywhere.
    std::unique_ptr<Node> Clone() const;

    // Hit test in design coordinates against the node's own rectangle (size × world scale, centred).
    bool Contains(Vec2 worldPoint) const;

private:
    friend class NodeRef;
    friend void Destroy(Node*);
    friend class SceneGraph;

    // Position, scale and rotation in the world, worked out in one walk up the parents and kept
    // until this node or one of its parents moves, scales, turns or changes parent.
    struct World {
        Vec2 position;
        float scale = 1;
        float rotation = 0;
    };
    World WorldTransform() const;
    // Forgets the kept world values of this subtree. A node without them has none below it either,
    // so the walk stops there.
    void TransformChanged();

    std::string m_name;
    Vec2 m_localPosition;
    float m_scale = 1;
    float m_rotation = 0;
    Vec2 m_size{100, 100};
    bool m_active = true;
    bool m_blocksInput = false;
    bool m_destroyed = false;
    Node* m_parent = nullptr;
    std::vector<std::unique_ptr<Node>> m_children;
    std::optional<ImageWidget> m_image;
    std::optional<TextWidget> m_text;
    std::optional<ButtonWidget> m_button;
    std::shared_ptr<NodeToken> m_token;
    mutable World m_world;
    mutable bool m_worldKnown = false;
};

// Clones a template under a parent (as its last child) and shows the clone.
Node* Instantiate(const Node& templ, Node* parent);
// Destroys a node: every handle to it (and to its subtree) goes dead at once, it stops drawing and
// taking input; it leaves its parent at the end of the frame.
void Destroy(Node* node);

// Scene-wide bookkeeping: a change counter for draw-on-demand, and the deferred destroys.
class SceneGraph {
public:
    static uint64_t Version();
    static void MarkChanged();
    // Takes every destroyed node out of its parent; run by the frame loop at the end of a frame.
    static void FlushDestroyed();
    static size_t PendingDestroyCount();
};

}  // namespace numerge::platform
