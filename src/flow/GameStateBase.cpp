/*
 * Lets a broadcast value switch the state machine while a state is current. OnEnter adds a
 * listener tied to the machine it was given, ChangeGameState turns the broadcast value into a
 * typed state change, and OnLeave takes the listener away again. A derived state that overrides
 * these methods has to call them, or it would not hear the broadcast or would go on hearing it
 * after leaving.
 */
#include "flow/GameStateBase.h"

#include "flow/GameFail.h"
#include "flow/GameReady.h"
#include "flow/GameStart.h"
#include "flow/GameVictory.h"
#include "flow/MyGameEntry.h"
#include "platform/services/Log.h"

namespace numerge::flow {

using core::GameStateEnum;

void GameStateBase::OnEnter(GameStateFsm& fsm) {
    platform::FsmState<GamePlay>::OnEnter(fsm);
    GameStateFsm* machine = &fsm;
    // The lambda outlives this call, so it holds the machine's address by value; the machine has
    // to live as long as the listener.
    actionFun = util::Action<GameStateEnum>::Of(
        this, "ChangeGameState", [machine](GameStateEnum state) { ChangeGameState(*machine, state); });
    util::Messenger<GameStateEnum>::AddListener("ChangeGameState", *actionFun);
}

void GameStateBase::OnLeave(GameStateFsm& fsm, bool isShutdown) {
    platform::FsmState<GamePlay>::OnLeave(fsm, isShutdown);
    // Without a stored action there is nothing to remove, and the reset below puts a left state
    // back in that condition.
    if (actionFun) util::Messenger<GameStateEnum>::RemoveListener("ChangeGameState", *actionFun);
    actionFun.reset();
}

void GameStateBase::ChangeGameState(GameStateFsm& fsm, GameStateEnum state) {
    switch (state) {
        case GameStateEnum::Ready:
            fsm.ChangeState<GameReady>();
            break;
        case GameStateEnum::Start:
            fsm.ChangeState<GameStart>();
            break;
        case GameStateEnum::Victory:
            fsm.ChangeState<GameVictory>();
            break;
        case GameStateEnum::Fail:
            fsm.ChangeState<GameFail>();
            break;
        default:
            // Values outside the four states are ignored.
            break;
    }
}

int GameStateBase::OpenForm(const char* formName, bool pauseCoveredUIForm) {
    try {
        return MyGameEntry::UI->OpenUIForm(formName, "UIWindow", pauseCoveredUIForm);
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("Can not open the form '") + formName + "': " + e.what());
        return 0;
    }
}

void GameStateBase::CloseForm(int serialId) {
    // Does nothing for the 0 of a failed OpenForm, for an empty UI slot (as after
    // MyGameEntry::Clear) or for a form already closed.
    if (serialId != 0 && MyGameEntry::UI && MyGameEntry::UI->HasUIForm(serialId))
        MyGameEntry::UI->CloseUIForm(serialId);
}

}  // namespace numerge::flow
