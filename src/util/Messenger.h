#pragma once
// The process-wide message broadcaster keyed by message name. Screens, states and the ad callbacks
// reach each other only through it. Main thread only; handlers run inside Broadcast.
//
//   util::Messenger<>::AddListener("Restart", util::Action<>::Bind(this, &PlayUIForm::ReStartCallBack));
//   util::Messenger<>::Broadcast("Restart");
//   util::Messenger<core::GameStateEnum>::Broadcast("ChangeGameState", core::GameStateEnum::Start);
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "util/Handler.h"

namespace numerge::util {

enum class MessengerMode : int {
    DONT_REQUIRE_LISTENER = 0,  // a name nobody listens to is broadcast to nobody
    REQUIRE_LISTENER = 1,       // a name nobody listens to is an error to the sender
};

class BroadcastException : public std::runtime_error {
public:
    explicit BroadcastException(const std::string& msg) : std::runtime_error(msg) {}
};

class ListenerException : public std::runtime_error {
public:
    explicit ListenerException(const std::string& msg) : std::runtime_error(msg) {}
};

// The event table and every check. Messenger<...> forwards here.
class MessengerInternal {
public:
    using HandlerList = std::vector<std::shared_ptr<const Delegate>>;
    // One name's combined handler: its registrations in order, duplicates kept. Its signature is that
    // of its handlers; an entry with no handler (only left by registering an empty handler first) has none.
    struct Entry {
        HandlerList handlers;
    };
    using EventTable = std::map<std::string, Entry>;

    static constexpr MessengerMode DEFAULT_MODE = MessengerMode::REQUIRE_LISTENER;

    static const EventTable& eventTable();
    static bool HasEntry(const std::string& eventType);
    // Registrations under the name (0 when it has no entry).
    static size_t ListenerCount(const std::string& eventType);

    static void AddListener(const std::string& eventType, const Delegate& callback);
    static void RemoveListener(const std::string& eventType, const Delegate& handler);

    // The handlers of the name as T, in registration order (a snapshot), or nothing if the name has no
    // entry. Throws the signature error for an entry with no handler, and a type mismatch when the
    // stored handlers are not T.
    template <class T>
    static std::optional<std::vector<T>> GetInvocationList(const std::string& eventType) {
        std::optional<HandlerList> stored = StoredHandlers(eventType, typeid(T), T::Name());
        if (!stored) return std::nullopt;
        std::vector<T> list;
        list.reserve(stored->size());
        for (const auto& h : *stored) list.push_back(static_cast<const T&>(*h));
        return list;
    }

    static void OnListenerAdding(const std::string& eventType, const Delegate& listenerBeingAdded);
    static void OnListenerRemoving(const std::string& eventType, const Delegate& listenerBeingRemoved);
    static void OnListenerRemoved(const std::string& eventType);
    static void OnBroadcasting(const std::string& eventType, MessengerMode mode);
    static BroadcastException CreateBroadcastSignatureException(const std::string& eventType);

    // Empties the table: a new process has no listeners. Registered with ProcessReset on first use.
    static void Reset();

private:
    static EventTable& Table();
    static std::optional<HandlerList> StoredHandlers(const std::string& eventType,
                                                     const std::type_info& wanted,
                                                     const std::string& wantedName);
};

// The public front, by argument types (none to three).
template <class... Args>
class Messenger {
    static_assert(sizeof...(Args) <= 3, "messages carry at most three arguments");

public:
    static void AddListener(const std::string& eventType, const Action<Args...>& handler) {
        MessengerInternal::AddListener(eventType, handler);
    }
    template <class R>
    static void AddListener(const std::string& eventType, const Func<R, Args...>& handler) {
        MessengerInternal::AddListener(eventType, handler);
    }

    static void RemoveListener(const std::string& eventType, const Action<Args...>& handler) {
        MessengerInternal::RemoveListener(eventType, handler);
    }
    template <class R>
    static void RemoveListener(const std::string& eventType, const Func<R, Args...>& handler) {
        MessengerInternal::RemoveListener(eventType, handler);
    }

    static void Broadcast(const std::string& eventType, Args... args) {
        Broadcast(eventType, args..., MessengerInternal::DEFAULT_MODE);
    }
    static void Broadcast(const std::string& eventType, Args... args, MessengerMode mode) {
        MessengerInternal::OnBroadcasting(eventType, mode);
        auto list = MessengerInternal::GetInvocationList<Action<Args...>>(eventType);
        if (!list) return;
        for (const auto& handler : *list) handler(args...);
    }

    // Function handlers: each result goes to returnCall right after its handler ran.
    template <class R>
    static void Broadcast(const std::string& eventType, Args... args,
                          const std::function<void(R)>& returnCall) {
        Broadcast<R>(eventType, args..., returnCall, MessengerInternal::DEFAULT_MODE);
    }
    template <class R>
    static void Broadcast(const std::string& eventType, Args... args,
                          const std::function<void(R)>& returnCall, MessengerMode mode) {
        if (!returnCall)
            throw std::invalid_argument("Broadcasting message " + eventType + " with no result callback.");
        MessengerInternal::OnBroadcasting(eventType, mode);
        auto list = MessengerInternal::GetInvocationList<Func<R, Args...>>(eventType);
        if (!list) return;
        for (const auto& handler : *list) returnCall(handler(args...));
    }
};

}  // namespace numerge::util
