/*
 * Passes each callback of the victory state straight to GameStateBase: no form is opened here, and
 * the state is left through the base's "ChangeGameState" listener or when the machine is
 * destroyed.
 */
#include "flow/GameVictory.h"

namespace numerge::flow {

void GameVictory::OnInit(GameStateFsm& fsm) {
    GameStateBase::OnInit(fsm);
}
void GameVictory::OnEnter(GameStateFsm& fsm) {
    GameStateBase::OnEnter(fsm);
}
void GameVictory::OnUpdate(GameStateFsm& fsm, float elapseSeconds, float realElapseSeconds) {
    GameStateBase::OnUpdate(fsm, elapseSeconds, realElapseSeconds);
}
void GameVictory::OnLeave(GameStateFsm& fsm, bool isShutdown) {
    GameStateBase::OnLeave(fsm, isShutdown);
}
void GameVictory::OnDestroy(GameStateFsm& fsm) {
    GameStateBase::OnDestroy(fsm);
}

}  // namespace numerge::flow
