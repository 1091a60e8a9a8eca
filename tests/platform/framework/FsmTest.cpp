// State machines with an owner, the state-machine module and the procedure manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/framework/FsmComponent.h"
#include "platform/framework/GameFramework.h"
#include "platform/framework/ProcedureComponent.h"
#include "platform/headless/Harness.h"

namespace numerge::platform::testing {
namespace {

struct Owner1 {};

// Log shared by all Step states, which have no link to the fixture. SetUp and Take empty it.
std::vector<std::string> g_calls;

// Each N gives a distinct type, and states are addressed by type. Step<4> therefore compiles as a
// target although no machine here holds it.
template <int N>
struct Step : FsmState<Owner1> {
    std::string Tag() const { return "S" + std::to_string(N); }
    void OnInit(Fsm<Owner1>&) override { g_calls.push_back(Tag() + ".init"); }
    void OnEnter(Fsm<Owner1>&) override { g_calls.push_back(Tag() + ".enter"); }
    void OnUpdate(Fsm<Owner1>& fsm, float, float) override {
        g_calls.push_back(Tag() + ".update");
        // Only Step<1> moves on by itself, and only once "go" is true; a missing variable counts
        // as false, so the machine stays.
        if (N == 1 && fsm.template GetData<bool>("go").value_or(false)) ChangeState<Step<2>>(fsm);
    }
    void OnLeave(Fsm<Owner1>&, bool isShutdown) override {
        g_calls.push_back(Tag() + (isShutdown ? ".leave(shutdown)" : ".leave"));
    }
    void OnDestroy(Fsm<Owner1>&) override { g_calls.push_back(Tag() + ".destroy"); }
};

// Makes new states on each call, because the list holds unique pointers and is handed over to the
// machine that gets it.
Fsm<Owner1>::StateList ThreeStates() {
    Fsm<Owner1>::StateList states;
    states.push_back(std::make_unique<Step<1>>());
    states.push_back(std::make_unique<Step<2>>());
    states.push_back(std::make_unique<Step<3>>());
    return states;
}

// Joins the calls with spaces and empties the log, so each expectation covers only what happened
// since the previous Take.
std::string Take() {
    std::string out;
    for (const auto& c : g_calls) out += (out.empty() ? "" : " ") + c;
    g_calls.clear();
    return out;
}

class FsmTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        harness = std::make_unique<Harness>();
    }
    // Members are destroyed in reverse order, which would end owner before harness. Resetting here
    // ends the harness while the owner its machines point to still exists.
    void TearDown() override { harness.reset(); }
    std::unique_ptr<Harness> harness;
    Owner1 owner;
};

TEST_F(FsmTest, LifecycleRunsInitEnterUpdateLeaveDestroyInOrder) {
    auto* module = GameFramework::GetModule<FsmComponent>();
    // Creation initialises every state in list order but enters none; that waits for Start.
    Fsm<Owner1>* fsm = module->CreateFsm<Owner1>("m", &owner, ThreeStates());
    EXPECT_EQ(Take(), "S1.init S2.init S3.init");
    EXPECT_EQ(fsm->Owner(), &owner);
    EXPECT_EQ(fsm->FullName(), "Owner1.m");

    fsm->Start<Step<1>>();
    EXPECT_EQ(Take(), "S1.enter");
    EXPECT_EQ(fsm->CurrentStateName(), "Step<1>");

    // The module updates running machines once per frame; a change inside an update is synchronous.
    fsm->SetData("go", true);
    // Step<1> changes state within its own update, so its leave and the enter of Step<2> fall in
    // this frame. Step<2> gets its first update only in the next one.
    harness->Frame();
    EXPECT_EQ(Take(), "S1.update S1.leave S2.enter");
    harness->Frame();
    EXPECT_EQ(Take(), "S2.update");

    // A change from outside an update is complete when the call returns; no frame is needed.
    fsm->ChangeState<Step<3>>();
    EXPECT_EQ(Take(), "S2.leave S3.enter");

    // Only the current state is left, with the shutdown flag set; then all three are destroyed in
    // list order, including Step<1> and Step<2>, which were left earlier.
    EXPECT_TRUE(module->DestroyFsm(fsm));
    EXPECT_EQ(Take(), "S3.leave(shutdown) S1.destroy S2.destroy S3.destroy");
    EXPECT_FALSE(module->HasFsm<Owner1>("m"));
    harness->Frame();
    EXPECT_EQ(Take(), "");
}

TEST_F(FsmTest, MisuseIsRefusedWithAClearError) {
    auto* module = GameFramework::GetModule<FsmComponent>();
    Fsm<Owner1>* fsm = module->CreateFsm<Owner1>("m", &owner, ThreeStates());
    // The name "m" is already taken for this owner type, so a second machine is refused even with
    // a valid owner and states.
    EXPECT_THROW(module->CreateFsm<Owner1>("m", &owner, ThreeStates()), FsmError);
    EXPECT_THROW(fsm->ChangeState<Step<2>>(), FsmError);  // not started
    fsm->Start<Step<1>>();
    EXPECT_THROW(fsm->Start<Step<1>>(), FsmError);
    EXPECT_THROW(fsm->ChangeState<Step<4>>(), FsmError);  // not one of its states
    EXPECT_THROW(fsm->SetData("", 1), FsmError);

    // With states addressed by type, two of the same type could not be told apart, so the list is
    // refused at creation.
    Fsm<Owner1>::StateList twice;
    twice.push_back(std::make_unique<Step<1>>());
    twice.push_back(std::make_unique<Step<1>>());
    EXPECT_THROW(module->CreateFsm<Owner1>("dup", &owner, std::move(twice)), FsmError);
    EXPECT_THROW(module->CreateFsm<Owner1>("none", &owner, {}), FsmError);
    EXPECT_THROW(module->CreateFsm<Owner1>("noowner", nullptr, ThreeStates()), FsmError);
}

TEST_F(FsmTest, DataVariablesAreTypedAndNamed) {
    // Made without the module and never started: data can be set and read before any state is
    // entered.
    auto fsm = Fsm<Owner1>::Create("d", &owner, ThreeStates());
    fsm->SetData<std::string>("NextSceneName", "GamePlay");
    EXPECT_EQ(fsm->GetData<std::string>("NextSceneName"), "GamePlay");
    // A wrong type gives the same empty result as an unknown name, so a caller cannot tell the two
    // apart by GetData alone.
    EXPECT_EQ(fsm->GetData<int>("NextSceneName"), std::nullopt);  // another type
    EXPECT_EQ(fsm->GetData<std::string>("Other"), std::nullopt);
    EXPECT_TRUE(fsm->RemoveData("NextSceneName"));
    EXPECT_FALSE(fsm->HasData("NextSceneName"));
}

// ProcA names ProcB as its target before ProcB is defined, which needs this declaration.
struct ProcA;
struct ProcB;
// Entries carry the frame number to show when each step ran. The fixture does not clear this log,
// so the test does.
std::vector<std::string> g_procedure;

struct ProcA : ProcedureBase {
    void OnEnter(ProcedureOwner&) override {
        g_procedure.push_back("A.enter@" + std::to_string(Engine::FrameCount()));
    }
    void OnUpdate(ProcedureOwner& owner, float, float) override {
        g_procedure.push_back("A.update@" + std::to_string(Engine::FrameCount()));
        // The switch happens inside the update, which is why B.enter has the same frame number as
        // A.update.
        ChangeState<ProcB>(owner);
    }
};
struct ProcB : ProcedureBase {
    void OnEnter(ProcedureOwner&) override {
        g_procedure.push_back("B.enter@" + std::to_string(Engine::FrameCount()));
    }
    // ProcA logs no leave of its own, so the expected list goes straight from A.update to B.enter.
    void OnLeave(ProcedureOwner&, bool isShutdown) override {
        g_procedure.push_back(isShutdown ? "B.leave(shutdown)" : "B.leave");
    }
};

TEST_F(FsmTest, EntranceProcedureIsEnteredAtTheEndOfTheFirstFrame) {
    g_procedure.clear();
    auto* procedures = GameFramework::GetModule<ProcedureComponent>();
    std::vector<std::unique_ptr<ProcedureBase>> list;
    list.push_back(std::make_unique<ProcA>());
    list.push_back(std::make_unique<ProcB>());
    // Hands over the procedures and names the entrance, but starts nothing until a frame runs.
    procedures->Initialize<ProcA>(std::move(list));
    EXPECT_FALSE(procedures->IsStarted());
    harness->Frame();
    harness->Frame();
    // This frame adds no entry, since ProcB does not override OnUpdate; it shows that ProcB is not
    // entered again.
    harness->Frame();
    // Entered late in frame 1, so its first update is in frame 2, where the switch takes effect.
    EXPECT_EQ(g_procedure, (std::vector<std::string>{"A.enter@1", "A.update@2", "B.enter@2"}));
    EXPECT_NE(procedures->GetProcedure<ProcB>(), nullptr);
    EXPECT_EQ(procedures->CurrentProcedure(), procedures->GetProcedure<ProcB>());
    // The procedure machine is driven by the procedure manager, not a second time by the module.
    EXPECT_FALSE(procedures->Machine()->UpdatedByModule());

    std::vector<std::unique_ptr<ProcedureBase>> again;
    // The list itself is valid; it is refused because the manager is already initialised.
    again.push_back(std::make_unique<ProcA>());
    EXPECT_THROW(procedures->Initialize<ProcA>(std::move(again)), FsmError);

    // Called by hand, ahead of TearDown, so that the leave of the current procedure can be checked
    // here.
    GameFramework::Shutdown();
    EXPECT_EQ(g_procedure.back(), "B.leave(shutdown)");
}

}  // namespace
}  // namespace numerge::platform::testing
