#pragma once
// Tweens and sequences, in game time.
//  - A tween starts on the next tween update after it is made and captures its start value then.
//  - Default ease is out-quadratic; Linear on request. A sequence is linear unless told otherwise,
//    and SetEase on a sequence remaps its whole timeline.
//  - Kill() stops without completing: no completion of it or of its children runs.
//  - A tween whose target node is gone is dropped silently (no completion); a sequence goes on.
//  - Sequence: Append, Prepend (everything already in it moves later by the item's duration),
//    Insert(t) (nothing moves), AppendCallback, AppendInterval, PrependInterval (everything moves
//    later). Items run in start-time order, ties in insertion order; callbacks fire as the playhead
//    passes them.
#include <functional>
#include <memory>

#include "platform/engine/Node.h"

namespace numerge::platform {

enum class Ease { Linear, OutQuad, InQuad, InOutQuad };

class Tween;
class Sequence;
using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween();
    TweenPtr SetEase(Ease ease);
    // Number of plays; -1 plays endlessly, each loop restarting from the start value.
    TweenPtr SetLoops(int loops);
    TweenPtr OnComplete(std::function<void()> callback);
    void Kill();
    bool IsActive() const;   // not yet completed, killed or dropped
    float Duration() const;  // one loop, seconds

protected:
    Tween();
    friend class TweenEngine;
    friend class Sequence;
    struct Impl;
    // Made together with the tween, in the one allocation that holds both (see TweenEngine).
    Impl* m_impl = nullptr;
};

class Sequence : public Tween {
public:
    SequencePtr Append(TweenPtr tween);
    SequencePtr Prepend(TweenPtr tween);
    SequencePtr Insert(float atSeconds, TweenPtr tween);
    SequencePtr AppendCallback(std::function<void()> callback);
    SequencePtr AppendInterval(float seconds);
    SequencePtr PrependInterval(float seconds);

protected:
    friend class TweenEngine;
    Sequence();
};

// Factories. Targets are world positions, uniform scales, or an angle to rotate by (degrees).
TweenPtr DoMove(Node* target, Vec2 worldPosition, float seconds);
TweenPtr DoScale(Node* target, float scale, float seconds);
TweenPtr DoRotate(Node* target, float byDegrees, float seconds);
SequencePtr NewSequence();

class TweenEngine {
public:
    // Advances every playing tween by the frame's game time; completions run inside the guard.
    static void Update(int64_t gameDeltaMicros);
    static size_t ActiveCount();
    // How fast the tweens moved their targets in the last update: the farthest any target's point
    // travelled, in design units per second of game time (0 when nothing moved).
    static float MotionSpeed();
    // Whether a tween is changing the scale of this node or of one of its parents (in the last update,
    // and not yet at its end): a string there is stretched rather than rendered at every size.
    static bool IsScaling(const Node* node);
    static void KillAll();

private:
    friend TweenPtr DoMove(Node*, Vec2, float);
    friend TweenPtr DoScale(Node*, float, float);
    friend TweenPtr DoRotate(Node*, float, float);
    friend SequencePtr NewSequence();
    static TweenPtr MakeTween(int kind, Node* target, float seconds, Vec2 toPos, float value);
    static SequencePtr MakeSequence();
};

}  // namespace numerge::platform
