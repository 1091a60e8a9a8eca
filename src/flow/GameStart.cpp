/*
 * Ties the "PlayUI" form to the state's lifetime: OnEnter opens it and keeps its id, and OnLeave
 * closes it by that id.
 */
#include "flow/GameStart.h"

namespace numerge::flow {

void GameStart::OnInit(GameStateFsm& fsm) {
    GameStateBase::OnInit(fsm);
}

void GameStart::OnEnter(GameStateFsm& fsm) {
    GameStateBase::OnEnter(fsm);
    uiId = OpenForm("PlayUI", true);
}

void GameStart::OnUpdate(GameStateFsm& fsm, float elapseSeconds, float realElapseSeconds) {
    GameStateBase::OnUpdate(fsm, elapseSeconds, realElapseSeconds);
}

void GameStart::OnLeave(GameStateFsm& fsm, bool isShutdown) {
    GameStateBase::OnLeave(fsm, isShutdown);
    CloseForm(uiId);
    // Zero means no form to CloseForm, so the old id cannot be used again.
    uiId = 0;
}

void GameStart::OnDestroy(GameStateFsm& fsm) {
    GameStateBase::OnDestroy(fsm);
}

}  // namespace numerge::flow
