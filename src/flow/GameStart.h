#pragma once
// The play state: the play screen, pausing what it covers.
#include "flow/GameStateBase.h"

namespace numerge::flow {

class GameStart : public GameStateBase {
public:
    // Serial id of the play screen.
    int uiId = 0;

    void OnInit(GameStateFsm& fsm) override;
    void OnEnter(GameStateFsm& fsm) override;
    void OnUpdate(GameStateFsm& fsm, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(GameStateFsm& fsm, bool isShutdown) override;
    void OnDestroy(GameStateFsm& fsm) override;
};

}  // namespace numerge::flow
