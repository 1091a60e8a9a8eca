#pragma once
// Base of the game states: while a state is current it listens to "ChangeGameState" and switches the
// machine to the state of the value broadcast.
#include <optional>

#include "core/Enums.h"
#include "platform/framework/Fsm.h"
#include "util/Messenger.h"

namespace numerge::flow {

class GamePlay;
using GameStateFsm = platform::Fsm<GamePlay>;

class GameStateBase : public platform::FsmState<GamePlay> {
public:
    void OnEnter(GameStateFsm& fsm) override;
    void OnLeave(GameStateFsm& fsm, bool isShutdown) override;

protected:
    // The listener added on entry, kept so that exactly it is removed on leaving.
    std::optional<util::Action<core::GameStateEnum>> actionFun;

    // Opens a form into "UIWindow"; 0 (with the error logged) when it cannot be opened.
    static int OpenForm(const char* formName, bool pauseCoveredUIForm);
    // Closes a form this state opened, if it is still open.
    static void CloseForm(int serialId);

private:
    static void ChangeGameState(GameStateFsm& fsm, core::GameStateEnum state);
};

}  // namespace numerge::flow
