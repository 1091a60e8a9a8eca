#pragma once
// A state of the game-state machine that the game never enters by itself; it listens like the others
// and opens nothing.
#include "flow/GameStateBase.h"

namespace numerge::flow {

class GameVictory : public GameStateBase {
public:
    void OnInit(GameStateFsm& fsm) override;
    void OnEnter(GameStateFsm& fsm) override;
    void OnUpdate(GameStateFsm& fsm, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(GameStateFsm& fsm, bool isShutdown) override;
    void OnDestroy(GameStateFsm& fsm) override;
};

}  // namespace numerge::flow
