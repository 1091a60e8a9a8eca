// Sequences of messenger operations decoded from bytes: adding and removing handlers of every form,
// broadcasting in both modes, and handlers that add or remove listeners while a broadcast runs. The
// messenger may refuse with its own exceptions; anything else is a finding.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "util/Messenger.h"

namespace {

using namespace numerge::util;

// Every signature below draws on these four names, so one input can easily use the same name with
// different handler types.
const std::array<std::string, 4> kNames = {"Restart", "Revive", "ChangeGameState", "Reward"};
// Only the addresses matter, as receiver identities; the values are never read. Static storage
// keeps the pointers valid for handlers that stay registered.
std::array<int, 4> g_receivers{};

// Each operation reads four bytes in order: name, receiver, mode and kind. Kind 7 reads two more.
// Past the end the reader gives 0, so a lone byte 2 becomes adding a plain listener to
// ChangeGameState for receiver 0. The name always takes a byte, so the loop ends.
void Run(numerge::fuzz::Bytes& in) {
    while (!in.Empty()) {
        const std::string& name = kNames[in.Pick(4)];
        const void* who = &g_receivers[in.Pick(4)];
        // Read even for kinds that ignore it, which keeps the kind at the same place in every
        // operation.
        const MessengerMode mode =
            in.Pick(2) ? MessengerMode::REQUIRE_LISTENER : MessengerMode::DONT_REQUIRE_LISTENER;
        // The try sits inside the loop, so after a refusal the next operation runs against the
        // same table. Exceptions of other types leave Run.
        try {
            switch (in.Pick(10)) {
                case 0:
                    Messenger<>::AddListener(name, Action<>::Of(who, "op", [] {}));
                    break;
                case 1:
                    // Passes the same receiver and label as the add above, though the lambda is a
                    // different one.
                    Messenger<>::RemoveListener(name, Action<>::Of(who, "op", [] {}));
                    break;
                case 2:
                    Messenger<>::Broadcast(name, mode);
                    break;
                case 3:
                    Messenger<int>::AddListener(name, Action<int>::Of(who, "op", [](int) {}));
                    break;
                case 4:
                    Messenger<int>::Broadcast(name, 7, mode);
                    break;
                case 5:
                    // Shares Messenger<> and the names with the plain actions, so handlers with
                    // and without a result can meet under one name.
                    Messenger<>::AddListener(name, Func<int>::Of(who, "f", [] { return 1; }));
                    break;
                case 6:
                    Messenger<>::Broadcast<int>(name, std::function<void(int)>([](int) {}), mode);
                    break;
                case 7: {
                    // A handler that changes the table during the broadcast that runs it.
                    const std::string other = kNames[in.Pick(4)];
                    const bool add = in.Pick(2) != 0;
                    // The handler runs in a later broadcast, when this case's locals are gone, so
                    // it captures them by value. If other equals name, it changes the very event
                    // being broadcast.
                    Messenger<>::AddListener(
                        name, Action<>::Of(who, "mutator", [other, add, who] {
                            if (add)
                                Messenger<>::AddListener(other, Action<>::Of(who, "op", [] {}));
                            else
                                Messenger<>::RemoveListener(other, Action<>::Of(who, "op", [] {}));
                        }));
                    break;
                }
                case 8:
                    Messenger<int, bool, std::string>::AddListener(
                        name, Action<int, bool, std::string>::Of(who, "op3", [](int, bool, std::string) {}));
                    break;
                case 9:
                    Messenger<int, bool, std::string>::Broadcast(name, 1, true, "x", mode);
                    break;
            }
        } catch (const ListenerException&) {
        } catch (const BroadcastException&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    numerge::fuzz::QuietOnce();
    // The listener table outlives a call, so it is cleared before Run; otherwise the outcome would
    // depend on earlier inputs and a finding could not be repeated from its bytes alone.
    MessengerInternal::Reset();
    numerge::fuzz::Bytes in(data, size);
    Run(in);
    return 0;
}
