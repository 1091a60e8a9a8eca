#pragma once
// Ad SDK callbacks may come from any thread. They wait here until the main thread runs them, in the
// order they were posted, each inside the platform guard.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace numerge::screens {

class MainThreadQueue {
public:
    // Any thread.
    void Post(std::string what, std::function<void()> call);
    size_t Pending() const;
    // Main thread: runs what was posted before the call (later posts wait for the next drain).
    // Returns the number of callbacks run.
    size_t Drain();
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::deque<std::pair<std::string, std::function<void()>>> m_items;
};

}  // namespace numerge::screens
