/*
 * Posts callbacks from several threads and from inside a running callback, then drains the queue
 * on the test's own thread to check where, when and in what order they run. Post only stores a
 * callback; Drain runs those already waiting and returns how many it took. An exception from a
 * callback ends up in the error log and does not leave Drain.
 */
#include "screens/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/services/Log.h"

namespace numerge::screens {
namespace {

TEST(MainThreadQueue, CallbacksFromOtherThreadsRunOnTheDrainingThreadInPostOrder) {
    MainThreadQueue queue;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::vector<int>> seen(kThreads);
    // Needs no lock although four threads post: the callbacks touch this and seen only while Drain
    // runs them on one thread.
    std::vector<std::thread::id> ranOn;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                queue.Post("test", [&, t, i] {
                    seen[static_cast<size_t>(t)].push_back(i);
                    ranOn.push_back(std::this_thread::get_id());
                });
        });
    }
    for (auto& th : threads) th.join();
    // Nothing runs until the main thread drains.
    for (const auto& s : seen) EXPECT_TRUE(s.empty());
    // With all posters joined the count is exact: 4 * 500 = 2000.
    EXPECT_EQ(queue.Pending(), size_t{kThreads * kPerThread});

    EXPECT_EQ(queue.Drain(), size_t{kThreads * kPerThread});
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), size_t{kPerThread});
        // Order is checked per posting thread only, as the four loops may interleave differently
        // on each run.
        for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(s[static_cast<size_t>(i)], i);
    }
    for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(queue.Pending(), 0u);
}

TEST(MainThreadQueue, AThrowingCallbackIsLoggedAndTheRestStillRun) {
    platform::LogCapture log;
    MainThreadQueue queue;
    std::vector<int> order;
    queue.Post("first", [&] { order.push_back(1); });
    queue.Post("broken", [&] { throw std::runtime_error("callback failed"); });
    queue.Post("third", [&] {
        order.push_back(3);
        // Posted while draining: waits for the next drain.
        queue.Post("late", [&] { order.push_back(4); });
    });
    // The 3 includes the callback that threw.
    EXPECT_EQ(queue.Drain(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "callback failed"));
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
}

}  // namespace
}  // namespace numerge::screens
