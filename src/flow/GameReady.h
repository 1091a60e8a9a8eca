#pragma once
// The menu state: the tutorial on the very first game, else the start screen. The tutorial's end
// ("GuideOver") replaces it by the start screen.
#include "flow/GameStateBase.h"

namespace numerge::flow {

class GameReady : public GameStateBase {
public:
    // Serial id of the form this state opened (tutorial or start screen).
    int opUIId = 0;

    void OnInit(GameStateFsm& fsm) override;
    void OnEnter(GameStateFsm& fsm) override;
    void OnUpdate(GameStateFsm& fsm, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(GameStateFsm& fsm, bool isShutdown) override;
    void OnDestroy(GameStateFsm& fsm) override;

    void OnGuideOver();
};

}  // namespace numerge::flow
