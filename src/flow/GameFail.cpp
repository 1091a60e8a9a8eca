/*
 * Forwards the callbacks of the failed state to GameStateBase: it opens no form, and while it is
 * current its one reaction is the inherited answer to a "ChangeGameState" broadcast.
 */
#include "flow/GameFail.h"

namespace numerge::flow {

void GameFail::OnInit(GameStateFsm& fsm) {
    GameStateBase::OnInit(fsm);
}
void GameFail::OnEnter(GameStateFsm& fsm) {
    GameStateBase::OnEnter(fsm);
}
void GameFail::OnUpdate(GameStateFsm& fsm, float elapseSeconds, float realElapseSeconds) {
    GameStateBase::OnUpdate(fsm, elapseSeconds, realElapseSeconds);
}
void GameFail::OnLeave(GameStateFsm& fsm, bool isShutdown) {
    GameStateBase::OnLeave(fsm, isShutdown);
}
void GameFail::OnDestroy(GameStateFsm& fsm) {
    GameStateBase::OnDestroy(fsm);
}

}  // namespace numerge::flow
