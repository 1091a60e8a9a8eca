/*
 * Hands callbacks from any thread to the main thread: Post appends under the mutex and wakes the
 * window loop, Drain takes the whole batch and runs it.
 */
#include "screens/MainThreadQueue.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Guard.h"

namespace numerge::screens {

void MainThreadQueue::Post(std::string what, std::function<void()> call) {
    {
        std::lock_guard lock(m_mutex);
        m_items.emplace_back(std::move(what), std::move(call));
    }
    platform::Engine::Wake();  // a sleeping window loop runs the next frame for it
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

size_t MainThreadQueue::Drain() {
    std::deque<std::pair<std::string, std::function<void()>>> batch;
    {
        std::lock_guard lock(m_mutex);
        // The swap empties the queue under a short lock; the callbacks then run unlocked, so one
        // may Post again without deadlocking on the mutex.
        batch.swap(m_items);
    }
    for (auto& [what, call] : batch) {
        std::string label = "ad callback " + what;
        platform::Guarded(label.c_str(), call);
    }
    return batch.size();
}

void MainThreadQueue::Clear() {
    std::lock_guard lock(m_mutex);
    m_items.clear();
}

}  // namespace numerge::screens
