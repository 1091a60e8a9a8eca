/*
 * Queues notifications and hands each to the handlers subscribed to its id, from an updater that
 * stays registered with the engine for the module's lifetime. Handlers run in order of
 * subscription, since ids rise and the map is sorted by them. A handler may subscribe, unsubscribe
 * or fire while it is being called.
 */
#include "platform/framework/EventComponent.h"

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Guard.h"

namespace numerge::platform {

EventComponent::EventComponent() {
    m_updater = Engine::AddUpdater(UpdatePhase::Procedure, [this](float, float) { Update(); });
}

EventComponent::~EventComponent() {
    Engine::RemoveUpdater(m_updater);
}

int EventComponent::Subscribe(FrameworkEvent id, Handler handler) {
    int subscription = m_nextId++;
    m_subscriptions.emplace(subscription, Subscription{id, std::move(handler)});
    return subscription;
}

bool EventComponent::Unsubscribe(int subscription) {
    return m_subscriptions.erase(subscription) != 0;
}

size_t EventComponent::Count(FrameworkEvent id) const {
    size_t n = 0;
    for (const auto& [key, s] : m_subscriptions)
        if (s.id == id) ++n;
    return n;
}

void EventComponent::Fire(FrameworkEventArgs args) {
    m_queue.push_back(std::move(args));
    Engine::WakeWithin(0);  // delivered next frame
}

void EventComponent::FireNow(const FrameworkEventArgs& args) {
    // A handler may unsubscribe itself or others: call only those still subscribed.
    std::vector<int> ids;
    for (const auto& [key, s] : m_subscriptions)
        if (s.id == args.id) ids.push_back(key);
    for (int key : ids) {
        auto it = m_subscriptions.find(key);
        if (it == m_subscriptions.end()) continue;
        // A copy, because a handler that unsubscribes itself erases its map entry, and the
        // function must outlive its own call.
        Handler handler = it->second.handler;
        Guarded("framework event handler", [&] { handler(args); });
    }
}

void EventComponent::Update() {
    if (m_queue.empty()) return;  // most frames: and an empty deque still allocates
    std::deque<FrameworkEventArgs> due;
    // Swapped out first, so that what handlers fire lands in the emptied queue and leaves this
    // loop's deque unchanged.
    due.swap(m_queue);
    for (const FrameworkEventArgs& args : due) FireNow(args);
}

void EventComponent::Shutdown() {
    m_queue.clear();
    m_subscriptions.clear();
}

}  // namespace numerge::platform
