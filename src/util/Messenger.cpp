/*
 * Keeps a table from event names to lists of handlers and guards what goes into and comes out of
 * it. Adding checks the signature and stores a clone; removing checks it too, erases one matching
 * handler and drops an emptied entry. For a broadcast, OnBroadcasting tests whether a listener is
 * required, and StoredHandlers hands back the list once the signature fits. Since handlers under
 * one name share a signature, looking at the first one is enough.
 */
#include "util/Messenger.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace numerge::util {

namespace {
std::unique_ptr<MessengerInternal::EventTable>& TableSlot() {
    static std::unique_ptr<MessengerInternal::EventTable> table;
    return table;
}

// One registration with ProcessReset until it has run: a table emptied by Reset() and made again
// must not register another one each time.
bool g_resetRegistered = false;

// Needs an entry with at least one handler; the callers test for that first.
std::string SignatureOf(const MessengerInternal::Entry& entry) {
    return entry.handlers.front()->SignatureName();
}
}  // namespace

// Makes the table on first use. After a plain Reset() the pending registration still stands and
// covers the next table too, which is why the flag is separate from the slot.
MessengerInternal::EventTable& MessengerInternal::Table() {
    auto& slot = TableSlot();
    if (!slot) {
        slot = std::make_unique<EventTable>();
        if (!g_resetRegistered) {
            g_resetRegistered = true;
            platform::ProcessReset::Register([] {
                g_resetRegistered = false;
                MessengerInternal::Reset();
            });
        }
    }
    return *slot;
}

// Ends the life of references obtained from Table() or eventTable(); the next access starts with
// an empty table.
void MessengerInternal::Reset() {
    TableSlot().reset();
}

const MessengerInternal::EventTable& MessengerInternal::eventTable() {
    return Table();
}

// Tells whether the name is in the table, which can be true while ListenerCount is 0, after an
// empty handler was added first.
bool MessengerInternal::HasEntry(const std::string& eventType) {
    return Table().count(eventType) != 0;
}

size_t MessengerInternal::ListenerCount(const std::string& eventType) {
    auto it = Table().find(eventType);
    return it == Table().end() ? 0 : it->second.handlers.size();
}

// The lookup creates a missing entry, but a refusal can only come from an entry that already has
// handlers, so a failed add leaves no new name behind. An entry without handlers accepts any
// signature.
void MessengerInternal::OnListenerAdding(const std::string& eventType, const Delegate& listenerBeingAdded) {
    auto& entry = Table()[eventType];
    if (!entry.handlers.empty() && entry.handlers.front()->Signature() != listenerBeingAdded.Signature()) {
        throw ListenerException("Attempting to add listener with inconsistent signature for event type " +
                                eventType + ". Current listeners have type " + SignatureOf(entry) +
                                " and listener being added has type " + listenerBeingAdded.SignatureName());
    }
}

void MessengerInternal::OnListenerRemoving(const std::string& eventType,
                                           const Delegate& listenerBeingRemoved) {
    auto it = Table().find(eventType);
    if (it == Table().end()) {
        throw ListenerException("Attempting to remove listener for type " + eventType +
                                " but Messenger doesn't know about this event type.");
    }
    const Entry& entry = it->second;
    if (entry.handlers.empty()) {
        throw ListenerException("Attempting to remove listener with for event type " + eventType +
                                " but current listener is null.");
    }
    if (entry.handlers.front()->Signature() != listenerBeingRemoved.Signature()) {
        throw ListenerException("Attempting to remove listener with inconsistent signature for event type " +
                                eventType + ". Current listeners have type " + SignatureOf(entry) +
                                " and listener being removed has type " +
                                listenerBeingRemoved.SignatureName());
    }
}

void MessengerInternal::OnListenerRemoved(const std::string& eventType) {
    auto it = Table().find(eventType);
    if (it != Table().end() && it->second.handlers.empty()) Table().erase(it);
}

// Tests for the entry, not for handlers: a name holding none passes here and is refused later by
// StoredHandlers.
void MessengerInternal::OnBroadcasting(const std::string& eventType, MessengerMode mode) {
    if (mode == MessengerMode::REQUIRE_LISTENER && !HasEntry(eventType)) {
        throw BroadcastException("Broadcasting message " + eventType + " but no listener found.");
    }
}

BroadcastException MessengerInternal::CreateBroadcastSignatureException(const std::string& eventType) {
    return BroadcastException("Broadcasting message " + eventType +
                              " but listeners have a different signature than the broadcaster.");
}

// Duplicates are not filtered: a handler added twice is stored twice and needs two removals.
void MessengerInternal::AddListener(const std::string& eventType, const Delegate& callback) {
    OnListenerAdding(eventType, callback);
    // An empty handler adds nothing; as the first handler of a name it leaves the entry without one.
    if (!callback.IsEmpty()) Table()[eventType].handlers.push_back(callback.Clone());
}

// Removes the most recently added equal handler, so A, B, A without A leaves A, B. If the
// signature fits but no handler matches, the list stays as it is and nothing is thrown.
void MessengerInternal::RemoveListener(const std::string& eventType, const Delegate& handler) {
    OnListenerRemoving(eventType, handler);
    auto& handlers = Table()[eventType].handlers;
    auto last =
        std::find_if(handlers.rbegin(), handlers.rend(),
                     [&](const std::shared_ptr<const Delegate>& h) { return h->SameHandler(handler); });
    // base() of a reverse iterator points one past its element, hence the step with std::next
    // before erasing.
    if (last != handlers.rend()) handlers.erase(std::next(last).base());
    OnListenerRemoved(eventType);
}

// An unknown name gives nullopt, whereas a known name with no handlers or another signature
// throws. wantedName only serves the message.
std::optional<MessengerInternal::HandlerList> MessengerInternal::StoredHandlers(
    const std::string& eventType, const std::type_info& wanted, const std::string& wantedName) {
    auto it = Table().find(eventType);
    if (it == Table().end()) return std::nullopt;
    const Entry& entry = it->second;
    if (entry.handlers.empty()) throw CreateBroadcastSignatureException(eventType);
    if (entry.handlers.front()->Signature() != std::type_index(wanted)) {
        throw BroadcastException("Broadcasting message " + eventType + " as " + wantedName +
                                 " but its listeners have type " + SignatureOf(entry) + ".");
    }
    // Returned by value, so handlers added or removed while the caller walks its list do not
    // disturb it.
    return entry.handlers;
}

}  // namespace numerge::util
