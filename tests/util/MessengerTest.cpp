/*
 * Exercises the static event table behind Messenger, where an event name maps to a list of
 * handlers that share one signature. Tests register handlers through Messenger<...>::AddListener,
 * trigger them with Broadcast, and then check call logs, listener counts or exact exception texts.
 * The table is shared by the whole process, so tests built on the fixture empty it before and
 * after they run. The two MessengerProcessTest cases work without the fixture and drive the table
 * through platform::ProcessReset instead. Handler equality underlies most removal checks: a
 * handler is matched by its receiver and operation, so an equal one can be built anew when it has
 * to be removed.
 */
#include "util/Messenger.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/engine/Engine.h"

namespace numerge::util {
namespace {

using core::GameStateEnum;

// Empties the shared table on both sides of a test, so leftover handlers cannot point at locals of
// a finished test. The reset before the test also matters because tests outside this fixture can
// leave entries: the last one in this file ends with "Restart" still registered.
class MessengerTest : public ::testing::Test {
protected:
    void SetUp() override { MessengerInternal::Reset(); }
    void TearDown() override { MessengerInternal::Reset(); }
};

// Runs f, expects exception E with exactly this text.
template <class E, class F>
void ExpectThrowText(F&& f, const std::string& text) {
    // Only E is caught here. An exception of another type leaves the helper and makes GoogleTest
    // fail the test, so the exception type is checked as well as the text.
    try {
        f();
        ADD_FAILURE() << "expected an exception with text: " << text;
    } catch (const E& e) {
        EXPECT_EQ(e.what(), text);
    }
}

// Records the calls it receives, in order. Open and Close each build a new handler from the same
// object and member, so Close works only because two separately made handlers compare equal. A
// Screen must stay alive while it is registered, since its handler calls back into this object.
struct Screen {
    std::vector<std::string> calls;
    void ReStartCallBack() { calls.push_back("restart"); }
    void OnChange(GameStateEnum s) { calls.push_back("change" + std::to_string(static_cast<int>(s))); }
    void Open() { Messenger<>::AddListener("Restart", Action<>::Bind(this, &Screen::ReStartCallBack)); }
    void Close() { Messenger<>::RemoveListener("Restart", Action<>::Bind(this, &Screen::ReStartCallBack)); }
};

// Global because FreeHandler is a plain function with no receiver or capture to hold a counter. It
// keeps its value between tests, so a test that reads it has to zero it first.
int g_freeCalls = 0;
void FreeHandler() {
    ++g_freeCalls;
}
void OtherFreeHandler() {}

TEST_F(MessengerTest, BroadcastWithoutListenerThrowsInDefaultModeAndIsSilentWhenNotRequired) {
    ExpectThrowText<BroadcastException>([] { Messenger<>::Broadcast("Restart"); },
                                        "Broadcasting message Restart but no listener found.");
    ExpectThrowText<BroadcastException>(
        [] {
            Messenger<GameStateEnum>::Broadcast("ChangeGameState", GameStateEnum::Start,
                                                MessengerMode::REQUIRE_LISTENER);
        },
        "Broadcasting message ChangeGameState but no listener found.");
    // The mode given here overrides the default, so a missing entry is accepted silently. The form
    // that collects results, just below, follows the same rule.
    EXPECT_NO_THROW(Messenger<>::Broadcast("Restart", MessengerMode::DONT_REQUIRE_LISTENER));
    EXPECT_NO_THROW(Messenger<>::Broadcast<int>(
        "Count", [](int) {}, MessengerMode::DONT_REQUIRE_LISTENER));
    // The broadcasts above reached nobody and must not have created an entry as a side effect. An
    // entry without handlers would change the error that later broadcasts report.
    EXPECT_FALSE(MessengerInternal::HasEntry("Restart"));
    EXPECT_EQ(MessengerInternal::DEFAULT_MODE, MessengerMode::REQUIRE_LISTENER);
    EXPECT_EQ(static_cast<int>(MessengerMode::DONT_REQUIRE_LISTENER), 0);
    EXPECT_EQ(static_cast<int>(MessengerMode::REQUIRE_LISTENER), 1);
}

TEST_F(MessengerTest, NamesAreExactAndCaseSensitive) {
    Screen s;
    s.Open();
    EXPECT_THROW(Messenger<>::Broadcast("restart"), BroadcastException);
    // The trailing space makes this a different name, which shows that names are not trimmed
    // before the lookup.
    EXPECT_THROW(Messenger<>::Broadcast("Restart "), BroadcastException);
    Messenger<>::Broadcast("Restart");
    EXPECT_EQ(s.calls, std::vector<std::string>{"restart"});
}

TEST_F(MessengerTest, RemovingTheLastHandlerDeletesTheEntry) {
    Screen s;
    s.Open();
    Messenger<>::Broadcast("Restart");
    s.Close();
    EXPECT_FALSE(MessengerInternal::HasEntry("Restart"));
    ExpectThrowText<BroadcastException>([] { Messenger<>::Broadcast("Restart"); },
                                        "Broadcasting message Restart but no listener found.");
    // The first Close deleted the entry, so the second one meets an unknown event and throws.
    // Removing an unmatched handler while the entry still exists is silent instead, as
    // RemovingANeverAddedHandlerChangesNothing shows.
    ExpectThrowText<ListenerException>(
        [&] { s.Close(); },
        "Attempting to remove listener for type Restart but Messenger doesn't know about this event type.");
}

TEST_F(MessengerTest, AddingWithAnotherSignatureThrowsAndKeepsTheExistingHandlers) {
    Screen s;
    Messenger<GameStateEnum>::AddListener("ChangeGameState",
                                          Action<GameStateEnum>::Bind(&s, &Screen::OnChange));
    ExpectThrowText<ListenerException>(
        [&] {
            // MessengerInternal accepts a handler of any signature, so the mismatch has to be
            // found at run time against the handlers already stored under the name.
            MessengerInternal::AddListener("ChangeGameState", Action<>::Bind(&s, &Screen::ReStartCallBack));
        },
        "Attempting to add listener with inconsistent signature for event type ChangeGameState. Current "
        "listeners "
        "have type Action<GameStateEnum> and listener being added has type Action<>");
    EXPECT_EQ(MessengerInternal::ListenerCount("ChangeGameState"), 1u);
    // The rejected add must leave the first handler working. GameStateEnum::Start converts to 1,
    // so OnChange logs "change1".
    Messenger<GameStateEnum>::Broadcast("ChangeGameState", GameStateEnum::Start);
    EXPECT_EQ(s.calls, std::vector<std::string>{"change1"});
}

TEST_F(MessengerTest, RemovingWithAnotherSignatureThrowsAndKeepsTheTable) {
    Screen s;
    Messenger<GameStateEnum>::AddListener("ChangeGameState",
                                          Action<GameStateEnum>::Bind(&s, &Screen::OnChange));
    ExpectThrowText<ListenerException>(
        [&] {
            // The signature is compared even though no stored handler could match this one. An
            // unmatched handler with the right signature would be ignored, whereas a different
            // signature throws and leaves the count at 1.
            MessengerInternal::RemoveListener("ChangeGameState", Action<int>::Of(&s, "OnChange", [](int) {}));
        },
        "Attempting to remove listener with inconsistent signature for event type ChangeGameState. Current "
        "listeners have type Action<GameStateEnum> and listener being removed has type Action<int>");
    EXPECT_EQ(MessengerInternal::ListenerCount("ChangeGameState"), 1u);
}

// Each pair differs in exactly one part of the signature; the second may never join the first.
TEST_F(MessengerTest, SignaturesDifferByKindArgumentTypesCountAndResult) {
    // Holds the handlers through their common base Delegate, because the pairs mix Action and Func
    // types that could not share one typed member.
    struct Case {
        std::shared_ptr<const Delegate> first, second;
        std::string firstName, secondName;
    };
    // Serves only as a non-null address for the receiver, which Of requires. The handlers never
    // read or write it.
    int r = 0;
    // The handlers in the list below are temporaries, so each is cloned into an object that the
    // Case can own until the loop has used it.
    auto make = [&](const Delegate& d) { return d.Clone(); };
    // The last pair differs only in how the string is passed: by value it is named "string", by
    // reference "const string&". That difference alone is enough to keep the two handlers apart.
    std::vector<Case> cases = {
        {make(Action<int>::Of(&r, "a", [](int) {})),
         make(Action<GameStateEnum>::Of(&r, "a", [](GameStateEnum) {})), "Action<int>",
         "Action<GameStateEnum>"},
        {make(Action<>::Of(&r, "a", [] {})), make(Action<int>::Of(&r, "a", [](int) {})), "Action<>",
         "Action<int>"},
        {make(Action<int>::Of(&r, "a", [](int) {})),
         make(Func<int, int>::Of(&r, "a", [](int x) { return x; })), "Action<int>", "Func<int, int>"},
        {make(Func<int>::Of(&r, "a", [] { return 1; })), make(Func<bool>::Of(&r, "a", [] { return true; })),
         "Func<int>", "Func<bool>"},
        {make(Action<int, int>::Of(&r, "a", [](int, int) {})),
         make(Action<int, float>::Of(&r, "a", [](int, float) {})), "Action<int, int>", "Action<int, float>"},
        {make(Action<int, int, int>::Of(&r, "a", [](int, int, int) {})),
         make(Action<int, int>::Of(&r, "a", [](int, int) {})), "Action<int, int, int>", "Action<int, int>"},
        {make(Action<std::string>::Of(&r, "a", [](std::string) {})),
         make(Action<const std::string&>::Of(&r, "a", [](const std::string&) {})), "Action<string>",
         "Action<const string&>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstName + " vs " + c.secondName);
        // All cases reuse the event name "E". Without this reset the first handler of a case would
        // meet the signature stored by the case before it and be refused.
        MessengerInternal::Reset();
        EXPECT_EQ(c.first->SignatureName(), c.firstName);
        EXPECT_EQ(c.second->SignatureName(), c.secondName);
        MessengerInternal::AddListener("E", *c.first);
        ExpectThrowText<ListenerException>([&] { MessengerInternal::AddListener("E", *c.second); },
                                           "Attempting to add listener with inconsistent signature for event "
                                           "type E. Current listeners have type " +
                                               c.firstName + " and listener being added has type " +
                                               c.secondName);
        EXPECT_EQ(MessengerInternal::ListenerCount("E"), 1u);
    }
}

TEST_F(MessengerTest, BroadcastWithOtherArgumentTypesFailsBeforeAnyHandlerRuns) {
    int calls = 0;
    Messenger<GameStateEnum>::AddListener(
        "ChangeGameState", Action<GameStateEnum>::Of(&calls, "count", [&](GameStateEnum) { ++calls; }));
    EXPECT_THROW(Messenger<int>::Broadcast("ChangeGameState", 1), BroadcastException);
    // DONT_REQUIRE_LISTENER excuses only a missing entry. When the entry exists but its handlers
    // take other arguments, the broadcast still throws.
    EXPECT_THROW(Messenger<>::Broadcast("ChangeGameState", MessengerMode::DONT_REQUIRE_LISTENER),
                 BroadcastException);
    // The argument type matches this time, but a broadcast that collects int results needs Func
    // handlers, and the stored one is an Action without a result.
    EXPECT_THROW(
        Messenger<GameStateEnum>::Broadcast<int>("ChangeGameState", GameStateEnum::Start, [](int) {}),
        BroadcastException);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(MessengerInternal::ListenerCount("ChangeGameState"), 1u);
}

TEST_F(MessengerTest, EmptyHandlerAsFirstHandlerLeavesAnEntryWithoutHandler) {
    // An empty handler creates the entry but is not stored as a listener, so the name is known
    // while the count is 0. This state differs from a name that was never added.
    Messenger<>::AddListener("Revive", Action<>());
    EXPECT_TRUE(MessengerInternal::HasEntry("Revive"));
    EXPECT_EQ(MessengerInternal::ListenerCount("Revive"), 0u);
    const std::string signatureText =
        "Broadcasting message Revive but listeners have a different signature than the broadcaster.";
    // The entry is found, so the "no listener found" check passes and the missing handler is
    // reported as a signature mismatch. For the same reason the lenient mode below does not
    // silence it.
    ExpectThrowText<BroadcastException>([] { Messenger<>::Broadcast("Revive"); }, signatureText);
    ExpectThrowText<BroadcastException>(
        [] { Messenger<>::Broadcast("Revive", MessengerMode::DONT_REQUIRE_LISTENER); }, signatureText);
    EXPECT_EQ(MessengerInternal::CreateBroadcastSignatureException("Revive").what(), signatureText);
    // The expected text has to match the thrown one character for character, including the words
    // "with for".
    ExpectThrowText<ListenerException>(
        [] { Messenger<>::RemoveListener("Revive", Action<>()); },
        "Attempting to remove listener with for event type Revive but current listener is null.");

    // The entry has no signature yet, so the first real handler of any kind fills it.
    int calls = 0;
    Messenger<int>::AddListener("Revive", Action<int>::Of(&calls, "add", [&](int n) { calls += n; }));
    // The handler adds its argument to calls, so 0 becomes 3. The entry first made through
    // Messenger<> now serves int broadcasts.
    Messenger<int>::Broadcast("Revive", 3);
    EXPECT_EQ(calls, 3);
    // An empty handler of the same signature adds nothing to a filled entry.
    Messenger<int>::AddListener("Revive", Action<int>());
    EXPECT_EQ(MessengerInternal::ListenerCount("Revive"), 1u);
}

TEST_F(MessengerTest, DuplicatesRunEachTimeAndOneRemovalLeavesOne) {
    Screen s;
    s.Open();
    s.Open();
    Messenger<>::Broadcast("Restart");
    EXPECT_EQ(s.calls.size(), 2u);
    s.Close();
    // Clearing the log makes the next size count the second broadcast alone: two calls before the
    // removal, one after it.
    s.calls.clear();
    Messenger<>::Broadcast("Restart");
    EXPECT_EQ(s.calls.size(), 1u);
}

TEST_F(MessengerTest, RemovingANeverAddedHandlerChangesNothing) {
    Screen a, b;
    a.Open();
    // The entry exists because of a, so a handler that matches nothing is ignored without an
    // error. The three attempts use another receiver, an empty handler and a free function, and
    // none may disturb a's registration.
    EXPECT_NO_THROW(b.Close());
    EXPECT_NO_THROW(Messenger<>::RemoveListener("Restart", Action<>()));
    EXPECT_NO_THROW(Messenger<>::RemoveListener("Restart", Action<>::Bind(&FreeHandler)));
    EXPECT_EQ(MessengerInternal::ListenerCount("Restart"), 1u);
    Messenger<>::Broadcast("Restart");
    EXPECT_EQ(a.calls.size(), 1u);
}

TEST_F(MessengerTest, ClosingScreenRemovesOnlyItsOwnRegistration) {
    Screen first, second;
    first.Open();
    second.Open();
    first.Close();  // a newly made handler for the same object and operation
    Messenger<>::Broadcast("Restart");
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls, std::vector<std::string>{"restart"});
}

TEST_F(MessengerTest, HandlerIdentityIsReceiverAndOperation) {
    Screen s, t;
    int other = 0;
    auto noop = [] {};
    // The field what names the failing pair in the assertion message, since the pairs are compared
    // in one loop.
    struct Case {
        const char* what;
        Action<> a, b;
        bool equal;
    };
    // Kept in a variable because each call of From gives a handler its own identity. Copies of
    // this one are equal, while two handlers made by From from the same noop are not, so an
    // anonymous handler can be removed only through a kept copy.
    Action<> anonymous = Action<>::From(noop);
    std::vector<Case> cases = {
        {"same member, same object", Action<>::Bind(&s, &Screen::ReStartCallBack),
         Action<>::Bind(&s, &Screen::ReStartCallBack), true},
        {"same member, other object", Action<>::Bind(&s, &Screen::ReStartCallBack),
         Action<>::Bind(&t, &Screen::ReStartCallBack), false},
        {"same name, same receiver", Action<>::Of(&s, "Restart", noop), Action<>::Of(&s, "Restart", [] {}),
         true},
        {"other name", Action<>::Of(&s, "Restart", noop), Action<>::Of(&s, "Revive", noop), false},
        {"other receiver", Action<>::Of(&s, "Restart", noop), Action<>::Of(&other, "Restart", noop), false},
        {"same free function", Action<>::Bind(&FreeHandler), Action<>::Bind(&FreeHandler), true},
        {"other free function", Action<>::Bind(&FreeHandler), Action<>::Bind(&OtherFreeHandler), false},
        {"copy of an anonymous handler", anonymous, anonymous, true},
        {"two anonymous handlers", Action<>::From(noop), Action<>::From(noop), false},
        {"empty handlers", Action<>(), Action<>(), false},
    };
    // The pair "same name, same receiver" uses two different lambdas and is still equal, so the
    // callable itself takes no part in the comparison. Two empty handlers are unequal, which fits
    // with removal of an empty handler taking nothing out.
    for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.what;
    // A null receiver is refused when the handler is built, before it could be registered or
    // called.
    EXPECT_THROW(Action<>::Bind(static_cast<Screen*>(nullptr), &Screen::ReStartCallBack),
                 std::invalid_argument);
    EXPECT_THROW(Action<>::Of(nullptr, "x", noop), std::invalid_argument);
}

TEST_F(MessengerTest, RemovalTakesTheLastEqualRegistration) {
    std::vector<std::string> log;
    int receiver = 0;
    // Each handler made here has the same receiver and the name "Log", so they are equal to one
    // another although they log different texts. That makes it visible which of them a removal
    // took.
    auto named = [&](const char* text) {
        return Action<>::Of(&receiver, "Log", [&log, text] { log.push_back(text); });
    };
    Messenger<>::AddListener("E", named("first"));
    Messenger<>::AddListener("E", Action<>::From([&] { log.push_back("other"); }));
    Messenger<>::AddListener("E", named("second"));
    // This handler equals both "first" and "second" despite its empty body. The search takes the
    // later one, so the list first, other, second becomes first, other.
    Messenger<>::RemoveListener("E", Action<>::Of(&receiver, "Log", [] {}));
    Messenger<>::Broadcast("E");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "other"}));
}

TEST_F(MessengerTest, BroadcastCallsASnapshotTakenAtItsStart) {
    std::vector<std::string> log;
    int r = 0;
    Action<> late = Action<>::Of(&r, "late", [&] { log.push_back("late"); });
    // While it runs, this handler removes itself and adds late, so the table changes from self,
    // tail to tail, late in the middle of the broadcast. It captures late by reference, which
    // holds because both live until the end of the test.
    Action<> self = Action<>::Of(&r, "self", [&] {
        log.push_back("self");
        Messenger<>::RemoveListener("E", Action<>::Of(&r, "self", [] {}));
        Messenger<>::AddListener("E", late);
    });
    Messenger<>::AddListener("E", self);
    Messenger<>::AddListener("E", Action<>::Of(&r, "tail", [&] { log.push_back("tail"); }));
    Messenger<>::Broadcast("E");
    // The running broadcast keeps the list it started with: tail still runs although self has left
    // the table, and late has to wait. The second broadcast then sees the changed table and logs
    // tail, late.
    EXPECT_EQ(log, (std::vector<std::string>{"self", "tail"}));
    log.clear();
    Messenger<>::Broadcast("E");
    EXPECT_EQ(log, (std::vector<std::string>{"tail", "late"}));
}

TEST_F(MessengerTest, HandlerErrorStopsTheBroadcastAndReachesTheSender) {
    std::vector<int> ran;
    int r = 0;
    Messenger<int>::AddListener("E", Action<int>::Of(&r, "1", [&](int) { ran.push_back(1); }));
    Messenger<int>::AddListener("E", Action<int>::Of(&r, "2", [&](int) {
                                    ran.push_back(2);
                                    // The exception passes through Broadcast with its type and
                                    // text unchanged. The handler "3" is therefore not reached,
                                    // but the three registrations stay in the table for the next
                                    // broadcast.
                                    throw std::runtime_error("handler failed");
                                }));
    Messenger<int>::AddListener("E", Action<int>::Of(&r, "3", [&](int) { ran.push_back(3); }));
    ExpectThrowText<std::runtime_error>([] { Messenger<int>::Broadcast("E", 0); }, "handler failed");
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(MessengerInternal::ListenerCount("E"), 3u);
}

TEST_F(MessengerTest, FunctionResultsGoToReturnCallRightAfterEachHandler) {
    std::vector<std::string> log;
    int r = 0;
    // In Func the result type comes first, so this handler takes a string and returns an int.
    // Messenger itself names only the argument types, and the result type is given to Broadcast.
    Messenger<std::string>::AddListener("Ask", Func<int, std::string>::Of(&r, "one", [&](std::string s) {
                                            log.push_back("h1:" + s);
                                            return 1;
                                        }));
    Messenger<std::string>::AddListener("Ask", Func<int, std::string>::Of(&r, "two", [&](std::string s) {
                                            log.push_back("h2:" + s);
                                            return 2;
                                        }));
    Messenger<std::string>::Broadcast<int>("Ask", "q",
                                           [&](int result) { log.push_back("r" + std::to_string(result)); });
    // The order shows that results are not gathered up and delivered at the end: r1 is logged
    // before the second handler starts.
    EXPECT_EQ(log, (std::vector<std::string>{"h1:q", "r1", "h2:q", "r2"}));

    // Passing nullptr as the callable yields an empty handler. It matches nothing, even though its
    // receiver and name are those of the first registration.
    Messenger<std::string>::RemoveListener("Ask", Func<int, std::string>::Of(&r, "one", nullptr));
    EXPECT_EQ(MessengerInternal::ListenerCount("Ask"), 2u) << "an empty handler removes nothing";
    // With any real callable the same receiver and name do match. The body returning 0 differs
    // from the registered one, which returns 1, and that makes no difference.
    Messenger<std::string>::RemoveListener(
        "Ask", Func<int, std::string>::Of(&r, "one", [](std::string) { return 0; }));
    EXPECT_EQ(MessengerInternal::ListenerCount("Ask"), 1u);
    ExpectThrowText<BroadcastException>(
        [] {
            Messenger<>::Broadcast<int>(
                "Nobody", [](int) {}, MessengerMode::REQUIRE_LISTENER);
        },
        "Broadcasting message Nobody but no listener found.");
}

TEST_F(MessengerTest, TwoAndThreeArgumentFormsDeliverTheirArguments) {
    std::string got;
    int r = 0;
    Messenger<int, std::string>::AddListener(
        "Two",
        Action<int, std::string>::Of(&r, "two", [&](int a, std::string b) { got = std::to_string(a) + b; }));
    // The handler joins "7" and "x", so the result shows both that the arguments arrived and that
    // they kept their order.
    Messenger<int, std::string>::Broadcast("Two", 7, "x");
    EXPECT_EQ(got, "7x");
    Messenger<int, float, GameStateEnum>::AddListener(
        "Three", Func<bool, int, float, GameStateEnum>::Of(&r, "three", [](int a, float b, GameStateEnum c) {
            // True only if the three arguments arrive unchanged and in place. The value 2.5 has an
            // exact binary form, so comparing floats with == is reliable here.
            return a == 1 && b == 2.5f && c == GameStateEnum::Fail;
        }));
    // Starts as false so that the check at the end also fails if the result callback is never
    // called.
    bool result = false;
    Messenger<int, float, GameStateEnum>::Broadcast<bool>("Three", 1, 2.5f, GameStateEnum::Fail,
                                                          [&](bool ok) { result = ok; });
    EXPECT_TRUE(result);
}

TEST(MessengerProcessTest, ANewProcessHasAnEmptyTable) {
    // Clears whatever earlier tests left behind, as this test does not use the fixture that would
    // do so.
    platform::ProcessReset::RunAll();
    // One round would pass even if the reset ran only once per program. The second round proves
    // that the messenger registered it again after the first RunAll.
    for (int round = 0; round < 2; ++round) {
        Messenger<>::AddListener("Restart", Action<>::Bind(&FreeHandler));
        EXPECT_TRUE(MessengerInternal::HasEntry("Restart"));
        platform::ProcessReset::RunAll();  // the messenger registers its reset again after each new process
        EXPECT_FALSE(MessengerInternal::HasEntry("Restart"));
    }
    g_freeCalls = 0;
    EXPECT_THROW(Messenger<>::Broadcast("Restart"), BroadcastException);
    // The counter was zeroed just before, so 0 shows that the FreeHandler registered in the rounds
    // was not called by the failed broadcast.
    EXPECT_EQ(g_freeCalls, 0);
}

// Emptying the table and using the messenger again (as tests and fuzz runs do, round after round)
// keeps a single reset registered; it once registered one more each round, without bound. The reset
// still runs with the next new process, and registers again after it.
TEST(MessengerProcessTest, ATableMadeAgainRegistersNoFurtherReset) {
    platform::ProcessReset::RunAll();
    Messenger<>::AddListener("Restart", Action<>::Bind(&FreeHandler));
    // Taken after the first use of the messenger, so its own reset is included. Later counts are
    // compared with this value instead of a fixed number, because other code may have resets
    // pending too.
    const size_t registered = platform::ProcessReset::Pending();
    struct Case {
        const char* use;
        std::function<void()> run;
    };
    // Adding, broadcasting and looking up are checked separately, since each can be the first to
    // touch the table after it was emptied.
    const std::vector<Case> cases = {
        {"add", [] { Messenger<>::AddListener("Restart", Action<>::Bind(&FreeHandler)); }},
        {"broadcast to nobody", [] { EXPECT_THROW(Messenger<>::Broadcast("Restart"), BroadcastException); }},
        {"look up", [] { EXPECT_FALSE(MessengerInternal::HasEntry("Restart")); }},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            // Empties the table without running the pending resets, so the earlier registration is
            // still waiting. If each new use registered another, the count would be one too high
            // in the first round and grow from there.
            MessengerInternal::Reset();
            c.run();
            EXPECT_EQ(platform::ProcessReset::Pending(), registered) << c.use << ", round " << round;
        }
    }
    Messenger<>::AddListener("Restart", Action<>::Bind(&FreeHandler));
    // Runs the one reset that survived the rounds above, which must still empty the table. The
    // next add then has to register it again, bringing the pending count back to the starting
    // value, neither lower nor higher.
    platform::ProcessReset::RunAll();
    EXPECT_FALSE(MessengerInternal::HasEntry("Restart"));
    Messenger<>::AddListener("Restart", Action<>::Bind(&FreeHandler));
    EXPECT_EQ(platform::ProcessReset::Pending(), registered);
}

}  // namespace
}  // namespace numerge::util
