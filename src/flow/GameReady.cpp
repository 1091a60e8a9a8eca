/*
 * Keeps one menu form on screen while the state is current. OnEnter picks it, the "GuideOver"
 * broadcast swaps it, and OnLeave closes whichever is open, all through the id in opUIId.
 */
#include "flow/GameReady.h"

#include "core/GlobalMgr.h"
#include "persistence/DataManagerPool.h"

namespace numerge::flow {

void GameReady::OnInit(GameStateFsm& fsm) {
    GameStateBase::OnInit(fsm);
}

void GameReady::OnEnter(GameStateFsm& fsm) {
    GameStateBase::OnEnter(fsm);
    core::GlobalMgr* mgr = persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>();
    // With no saved-game model the player counts as new and gets the tutorial.
    bool firstGame = mgr ? mgr->IsFirstGame() : true;
    opUIId = OpenForm(firstGame ? "GuideUI" : "StartUI", false);
    util::Messenger<>::AddListener("GuideOver", util::Action<>::Bind(this, &GameReady::OnGuideOver));
}

void GameReady::OnGuideOver() {
    // Comes first because the next line overwrites the tutorial's id, the only handle for closing
    // it.
    CloseForm(opUIId);
    opUIId = OpenForm("StartUI", false);
}

void GameReady::OnUpdate(GameStateFsm& fsm, float elapseSeconds, float realElapseSeconds) {
    GameStateBase::OnUpdate(fsm, elapseSeconds, realElapseSeconds);
}

void GameReady::OnLeave(GameStateFsm& fsm, bool isShutdown) {
    GameStateBase::OnLeave(fsm, isShutdown);
    CloseForm(opUIId);
    opUIId = 0;
    // Built again from the same object and method as in OnEnter; the two must stay a matching
    // pair.
    util::Messenger<>::RemoveListener("GuideOver", util::Action<>::Bind(this, &GameReady::OnGuideOver));
}

void GameReady::OnDestroy(GameStateFsm& fsm) {
    GameStateBase::OnDestroy(fsm);
}

}  // namespace numerge::flow
