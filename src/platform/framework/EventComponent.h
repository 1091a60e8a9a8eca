#pragma once
// The event module for load notifications. Fire() queues a notification, delivered at the start of the
// next frame's procedure phase; FireNow() delivers it at once. Handlers are subscribed per event and
// unsubscribed by the id Subscribe() returned.
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "platform/framework/GameFramework.h"

namespace numerge::platform {

enum class FrameworkEvent {
    LoadDictionarySuccess,
    LoadDictionaryFailure,
    LoadDataTableSuccess,
    LoadDataTableFailure,
    LoadSceneSuccess,
    LoadSceneFailure,
    UnloadSceneSuccess,
    UnloadSceneFailure,
};

struct FrameworkEventArgs {
    FrameworkEvent id = FrameworkEvent::LoadDictionarySuccess;
    std::string assetName;
    std::string errorMessage;  // failures only
    void* userData = nullptr;  // what the requester passed with the load
};

class EventComponent : public FrameworkModule {
public:
    using Handler = std::function<void(const FrameworkEventArgs&)>;

    EventComponent();
    ~EventComponent() override;
    std::string_view ModuleName() const override { return "Event"; }

    int Subscribe(FrameworkEvent id, Handler handler);
    // False when no such subscription exists.
    bool Unsubscribe(int subscription);
    // Number of handlers subscribed to the event.
    size_t Count(FrameworkEvent id) const;

    void Fire(FrameworkEventArgs args);
    void FireNow(const FrameworkEventArgs& args);
    size_t PendingCount() const { return m_queue.size(); }
    // Delivers the queued notifications (those fired while delivering wait for the next frame).
    void Update();
    void Shutdown() override;

private:
    struct Subscription {
        FrameworkEvent id;
        Handler handler;
    };
    std::map<int, Subscription> m_subscriptions;
    std::deque<FrameworkEventArgs> m_queue;
    int m_nextId = 1;
    int m_updater = -1;
};

}  // namespace numerge::platform
