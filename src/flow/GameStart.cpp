#include "flow/GameStart.h"

#include <vector>

#include "platform/engine/UIManager.h"
#include "platform/services/Log.h"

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
    // The run's dialogs go with its screen: none may stay open under the next screen, where it
    // would take taps unseen or answer for a run that is gone.
    if (!isShutdown) {
        std::vector<int> left;
        for (platform::UIFormLogic* f : platform::UIManager::OpenForms())
            if (f->SerialId() != uiId && (f->GroupName() == "UIWindow" || f->GroupName() == "UIPop"))
                left.push_back(f->SerialId());
        for (int id : left) {
            if (!platform::UIManager::HasUIForm(id)) continue;
            platform::Log::Warning("leaving the run: " + platform::UIManager::GetUIForm(id)->Name() +
                                   " was still open; closed");
            platform::UIManager::CloseUIForm(id);
        }
    }
    CloseForm(uiId);
    uiId = 0;
}

void GameStart::OnDestroy(GameStateFsm& fsm) {
    GameStateBase::OnDestroy(fsm);
}

}  // namespace numerge::flow
