// Tweens and sequences on integer-microsecond game time. A sequence keeps its items sorted by start
// time (ties in insertion order) and steps its playhead through every item boundary it crosses, so
// starts, completions and callbacks happen in timeline order even across a long frame.
#include "platform/engine/Tween.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "platform/engine/Guard.h"

namespace numerge::platform {

namespace {

int64_t ToMicros(float seconds) {
    if (!(seconds > 0)) return 0;
    return std::llround(static_cast<double>(seconds) * 1e6);
}

double Apply(Ease ease, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InQuad:
            return t * t;
        case Ease::InOutQuad:
            return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    }
    return t;
}

// Kinds as passed to TweenEngine::MakeTween, in the order of Tween::Impl::Kind.
constexpr int kMove = 0, kScale = 1, kRotate = 2;

struct EngineState {
    std::vector<TweenPtr> playing;
    std::vector<TweenPtr> created;  // start on the next update
    std::vector<Tween*> batch;      // Update's snapshot, its storage kept from frame to frame
    // Tweens taken out of `playing` while an update runs: the snapshot still points at them, so they
    // are let go once the outermost update is done.
    std::vector<TweenPtr> retired;
    bool updating = false;
    float motion = 0;                  // the farthest a target moved in this update, in design units
    std::vector<const Node*> scaling;  // targets whose scale a tween changed in this update, not at its end
    float speed = 0;                   // the last update's motion per second of game time
};

EngineState& Engine() {
    static EngineState* state = new EngineState;
    return *state;
}

}  // namespace

struct Tween::Impl {
    enum class Kind { Move, Scale, Rotate, Sequence };
    Kind kind = Kind::Sequence;
    NodeRef target;
    Vec2 toPos;
    float toScale = 1;
    float byDegrees = 0;
    Vec2 fromPos;
    float fromScale = 1;
    float fromRotation = 0;
    bool captured = false;

    int64_t duration = 0;  // one loop
    Ease ease = Ease::OutQuad;
    int loops = 1;
    std::function<void()> onComplete;
    std::function<void()>* runningCompletion = nullptr;  // the completion while it runs (see Finish)
    uint64_t completionSets = 0;                         // OnComplete calls so far
    uint64_t lentAtSet = 0;

    bool active = true;
    bool killed = false;
    bool nested = false;
    bool begun = false;   // top level: had its first update
    int64_t elapsed = 0;  // top level: since start, all loops
    int loopIndex = 0;

    struct Item {
        int64_t start = 0;
        uint64_t order = 0;
        TweenPtr tween;                  // or
        std::function<void()> callback;  // a zero-length callback
        bool done = false;
        int64_t Length() const { return tween ? tween->m_impl->PlayLength() : 0; }
    };
    std::vector<Item> items;
    uint64_t nextOrder = 0;
    int64_t lastQ = -1;  // sequence playhead (eased), -1 before the first step

    // Length of a nested play: one pass through every loop (endless counts once).
    int64_t PlayLength() const { return duration * (loops > 1 ? loops : 1); }

    void Drop() { active = false; }

    void Deactivate() {
        active = false;
        killed = true;
        for (auto& it : items)
            if (it.tween) it.tween->m_impl->Deactivate();
    }

    void AddItem(Item item) {
        item.order = nextOrder++;
        auto pos = std::upper_bound(items.begin(), items.end(), item, [](const Item& a, const Item& b) {
            return a.start != b.start ? a.start < b.start : a.order < b.order;
        });
        items.insert(pos, std::move(item));
    }

    void ShiftAll(int64_t by) {
        for (auto& it : items) it.start += by;
        duration += by;
    }

    // Rewinds for the next loop; tweens keep the start values they captured.
    void Restart() {
        lastQ = -1;
        for (auto& it : items) {
            it.done = false;
            if (it.tween) it.tween->m_impl->RestartNested();
        }
    }

    void RestartNested() {
        if (killed) return;
        active = true;
        loopIndex = 0;
        Restart();
    }

    // Shows a simple tween at local time t of one loop.
    void ApplySimple(int64_t t) {
        Node* n = target.Get();
        if (!n) {
            Drop();
            return;
        }
        if (!captured) {
            fromPos = n->WorldPosition();
            fromScale = n->Scale();
            fromRotation = n->Rotation();
            captured = true;
        }
        double f = duration > 0 ? Apply(ease, static_cast<double>(t) / static_cast<double>(duration)) : 1.0;
        float k = static_cast<float>(f);
        // How far the target's farthest point moves (its corner, for a scale or a turn) tells the
        // window how often the motion needs a picture.
        const float reach = std::max(n->Size().x, n->Size().y) * 0.5f;
        float moved = 0;
        switch (kind) {
            case Kind::Move: {
                const Vec2 before = n->WorldPosition();
                const Vec2 after = t >= duration ? toPos : fromPos + (toPos - fromPos) * k;
                n->SetWorldPosition(after);
                moved = std::hypot(after.x - before.x, after.y - before.y);
                break;
            }
            case Kind::Scale: {
                const float before = n->Scale();
                n->SetScale(t >= duration ? toScale : fromScale + (toScale - fromScale) * k);
                moved = std::fabs(n->Scale() - before) * reach;
                if (t < duration && moved > 0) Engine().scaling.push_back(n);
                break;
            }
            case Kind::Rotate: {
                const float before = n->Rotation();
                n->SetRotation(fromRotation + byDegrees * k);
                moved = std::fabs(n->Rotation() - before) * 0.0174533f * reach;
                break;
            }
            case Kind::Sequence:
                break;
        }
        float& motion = Engine().motion;
        motion = std::max(motion, moved);
    }

    // Runs the items that the eased playhead reaches at q.
    void ApplyItemsAt(int64_t q) {
        // By index: a callback may add to this sequence.
        for (size_t i = 0; i < items.size(); ++i) {
            if (!active) return;
            if (items[i].start > q) break;
            if (items[i].done) continue;
            if (!items[i].tween) {
                items[i].done = true;
                auto cb = items[i].callback;
                if (cb) Guarded("Sequence callback", cb);
                continue;
            }
            // The item keeps the child alive; a callback that adds items moves the item, not the child.
            Tween* child = items[i].tween.get();
            if (!child->m_impl->active) {
                items[i].done = true;
                continue;
            }
            child->m_impl->Play(std::min(q - items[i].start, items[i].Length()));
            if (!child->m_impl->active && i < items.size()) items[i].done = true;
        }
    }

    void ApplySequence(int64_t t) {
        int64_t q = t;
        if (duration > 0 && ease != Ease::Linear) {
            q = std::llround(Apply(ease, static_cast<double>(t) / static_cast<double>(duration)) *
                             static_cast<double>(duration));
        }
        if (t >= duration) q = duration;
        // Every boundary between the old and the new playhead, in order.
        // Most frames cross no boundary; a short sequence's stops fit on the stack.
        constexpr size_t kInline = 32;
        std::array<int64_t, kInline> inlineStops;
        std::vector<int64_t> heapStops;
        const bool onStack = items.size() * 2 + 1 <= kInline;
        if (!onStack) heapStops.resize(items.size() * 2 + 1);
        int64_t* stops = onStack ? inlineStops.data() : heapStops.data();
        size_t count = 0;
        for (const auto& it : items) {
            if (it.start >= q)
                break;  // sorted by start: neither this one's ends nor any later one's lie before q
            int64_t a = it.start, b = it.start + it.Length();
            if (a > lastQ) stops[count++] = a;
            if (b > lastQ && b < q) stops[count++] = b;
        }
        std::sort(stops, stops + count);
        count = static_cast<size_t>(std::unique(stops, stops + count) - stops);
        stops[count++] = q;
        for (size_t i = 0; i < count; ++i) {
            if (!active) return;
            ApplyItemsAt(stops[i]);
        }
        lastQ = q;
    }

    void ApplyAt(int64_t t) {
        if (kind == Kind::Sequence)
            ApplySequence(t);
        else
            ApplySimple(t);
    }

    void Finish() {
        active = false;
        if (runningCompletion) {
            // Finished again from inside its own completion (a frame run from there): as ever, the
            // completion it holds now, on a copy.
            auto cb = completionSets != lentAtSet ? onComplete : *runningCompletion;
            if (cb) Guarded("Tween completion", cb);
            return;
        }
        if (!onComplete) return;
        // The completion is lent out for the call rather than copied (a copy allocates), and comes
        // back for a later loop of an enclosing sequence unless the call gave the tween a new one.
        // Whatever runs the tween keeps it alive through the call.
        std::function<void()> cb = std::move(onComplete);
        onComplete = nullptr;
        runningCompletion = &cb;
        lentAtSet = completionSets;
        Guarded("Tween completion", cb);
        runningCompletion = nullptr;
        if (completionSets == lentAtSet) onComplete = std::move(cb);
    }

    // Plays to `total` micros since this tween's start (all loops); completes at the end.
    void Play(int64_t total) {
        if (!active) return;
        if (duration <= 0) {
            ApplyAt(0);
            if (active) Finish();
            return;
        }
        while (active) {
            int64_t local = total - static_cast<int64_t>(loopIndex) * duration;
            if (local < duration) {
                ApplyAt(local);
                return;
            }
            ApplyAt(duration);
            if (!active) return;
            ++loopIndex;
            if (loops >= 0 && loopIndex >= std::max(loops, 1)) {
                Finish();
                return;
            }
            if (nested && loops < 0) {  // endless inside a sequence plays once
                Finish();
                return;
            }
            Restart();
        }
    }
};

Tween::Tween() = default;
Tween::~Tween() = default;

namespace {
// A tween or sequence with its state beside it: one allocation with the shared count.
template <class T>
struct WithImpl final : T {
    typename T::Impl impl;
    WithImpl() { this->m_impl = &impl; }
};
}  // namespace

TweenPtr Tween::SetEase(Ease ease) {
    m_impl->ease = ease;
    return shared_from_this();
}

TweenPtr Tween::SetLoops(int loops) {
    m_impl->loops = loops < 0 ? -1 : loops;
    return shared_from_this();
}

TweenPtr Tween::OnComplete(std::function<void()> callback) {
    m_impl->onComplete = std::move(callback);
    ++m_impl->completionSets;
    return shared_from_this();
}

void Tween::Kill() {
    m_impl->Deactivate();
}

bool Tween::IsActive() const {
    return m_impl->active;
}

float Tween::Duration() const {
    return static_cast<float>(static_cast<double>(m_impl->duration) / 1e6);
}

namespace {
SequencePtr Self(Sequence* s) {
    return std::static_pointer_cast<Sequence>(s->shared_from_this());
}
}  // namespace

Sequence::Sequence() = default;

namespace {
// A tween joining a sequence leaves the top-level list.
void Adopt(const TweenPtr& t) {
    auto& e = Engine();
    auto drop = [&](std::vector<TweenPtr>& v) { v.erase(std::remove(v.begin(), v.end(), t), v.end()); };
    drop(e.created);
    drop(e.playing);
}
}  // namespace

SequencePtr Sequence::Append(TweenPtr tween) {
    if (!tween) return Self(this);
    Adopt(tween);
    tween->m_impl->nested = true;
    int64_t len = tween->m_impl->PlayLength();
    Impl::Item item;
    item.start = m_impl->duration;
    item.tween = std::move(tween);
    m_impl->AddItem(std::move(item));
    m_impl->duration += len;
    return Self(this);
}

SequencePtr Sequence::Prepend(TweenPtr tween) {
    if (!tween) return Self(this);
    Adopt(tween);
    tween->m_impl->nested = true;
    int64_t len = tween->m_impl->PlayLength();
    m_impl->ShiftAll(len);
    Impl::Item item;
    item.start = 0;
    item.tween = std::move(tween);
    m_impl->AddItem(std::move(item));
    return Self(this);
}

SequencePtr Sequence::Insert(float atSeconds, TweenPtr tween) {
    if (!tween) return Self(this);
    Adopt(tween);
    tween->m_impl->nested = true;
    Impl::Item item;
    item.start = ToMicros(atSeconds);
    int64_t end = item.start + tween->m_impl->PlayLength();
    item.tween = std::move(tween);
    m_impl->AddItem(std::move(item));
    m_impl->duration = std::max(m_impl->duration, end);
    return Self(this);
}

SequencePtr Sequence::AppendCallback(std::function<void()> callback) {
    Impl::Item item;
    item.start = m_impl->duration;
    item.callback = std::move(callback);
    m_impl->AddItem(std::move(item));
    return Self(this);
}

SequencePtr Sequence::AppendInterval(float seconds) {
    m_impl->duration += ToMicros(seconds);
    return Self(this);
}

SequencePtr Sequence::PrependInterval(float seconds) {
    m_impl->ShiftAll(ToMicros(seconds));
    return Self(this);
}

TweenPtr TweenEngine::MakeTween(int kind, Node* target, float seconds, Vec2 toPos, float value) {
    TweenPtr t = std::make_shared<WithImpl<Tween>>();
    Tween::Impl& impl = *t->m_impl;
    impl.kind = static_cast<Tween::Impl::Kind>(kind);
    impl.target = NodeRef(target);
    impl.duration = ToMicros(seconds);
    impl.toPos = toPos;
    impl.toScale = value;
    impl.byDegrees = value;
    Engine().created.push_back(t);
    return t;
}

SequencePtr TweenEngine::MakeSequence() {
    SequencePtr s = std::make_shared<WithImpl<Sequence>>();
    s->m_impl->kind = Tween::Impl::Kind::Sequence;
    s->m_impl->ease = Ease::Linear;
    s->m_impl->items.reserve(8);  // a merge's moves and its three callbacks, without regrowing
    Engine().created.push_back(s);
    return s;
}

TweenPtr DoMove(Node* target, Vec2 worldPosition, float seconds) {
    return TweenEngine::MakeTween(kMove, target, seconds, worldPosition, 0);
}

TweenPtr DoScale(Node* target, float scale, float seconds) {
    return TweenEngine::MakeTween(kScale, target, seconds, {}, scale);
}

TweenPtr DoRotate(Node* target, float byDegrees, float seconds) {
    return TweenEngine::MakeTween(kRotate, target, seconds, {}, byDegrees);
}

SequencePtr NewSequence() {
    return TweenEngine::MakeSequence();
}

void TweenEngine::Update(int64_t gameDeltaMicros) {
    auto& e = Engine();
    // Tweens made before this update join now; those made during it wait for the next one.
    for (auto& t : e.created) e.playing.push_back(std::move(t));
    e.created.clear();
    std::vector<Tween*> nested;  // an update run from a completion takes its own snapshot
    std::vector<Tween*>& batch = e.updating ? nested : e.batch;
    batch.clear();
    for (const TweenPtr& t : e.playing) batch.push_back(t.get());
    const bool outer = !e.updating;
    if (outer) {
        e.motion = 0;
        e.scaling.clear();
    }
    e.updating = true;
    for (Tween* t : batch) {
        Tween::Impl& impl = *t->m_impl;
        if (!impl.active || impl.nested) continue;
        if (!impl.begun) {
            impl.begun = true;
            impl.elapsed = gameDeltaMicros;
        } else {
            impl.elapsed += gameDeltaMicros;
        }
        impl.Play(impl.elapsed);
    }
    batch.clear();
    auto& p = e.playing;
    auto over = [](const TweenPtr& t) { return !t->m_impl->active || t->m_impl->nested; };
    if (!outer)  // the enclosing update's snapshot may still hold them
        for (const TweenPtr& t : p)
            if (over(t)) e.retired.push_back(t);
    p.erase(std::remove_if(p.begin(), p.end(), over), p.end());
    if (outer) {
        e.updating = false;
        e.retired.clear();
        e.speed = gameDeltaMicros > 0 ? e.motion * 1e6f / static_cast<float>(gameDeltaMicros) : 0.0f;
    }
}

float TweenEngine::MotionSpeed() {
    return Engine().speed;
}

bool TweenEngine::IsScaling(const Node* node) {
    const auto& scaling = Engine().scaling;
    if (scaling.empty()) return false;
    for (; node; node = node->Parent())
        if (std::find(scaling.begin(), scaling.end(), node) != scaling.end()) return true;
    return false;
}

size_t TweenEngine::ActiveCount() {
    auto& e = Engine();
    size_t n = 0;
    for (auto* v : {&e.playing, &e.created})
        for (const auto& t : *v)
            if (t->m_impl->active && !t->m_impl->nested) ++n;
    return n;
}

void TweenEngine::KillAll() {
    auto& e = Engine();
    e.motion = e.speed = 0;
    e.scaling.clear();
    std::vector<TweenPtr> all = std::move(e.playing);
    all.insert(all.end(), e.created.begin(), e.created.end());
    e.playing.clear();
    e.created.clear();
    for (auto& t : all) t->m_impl->Deactivate();
    if (e.updating)  // killed from a callback: the running update still points at them
        e.retired.insert(e.retired.end(), std::make_move_iterator(all.begin()),
                         std::make_move_iterator(all.end()));
}

}  // namespace numerge::platform
