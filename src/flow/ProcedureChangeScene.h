#pragma once
// Unloads every loaded scene, loads the one named by "NextSceneName" and, once the scene is loaded and
// it is the game's scene, hands over to GamePlay.
#include <vector>

#include "platform/framework/EventComponent.h"
#include "platform/framework/ProcedureComponent.h"

namespace numerge::flow {

class ProcedureChangeScene : public platform::ProcedureBase {
public:
    bool m_IsChangeSceneComplete = false;

    void OnEnter(platform::ProcedureOwner& procedureOwner) override;
    void OnUpdate(platform::ProcedureOwner& procedureOwner, float elapseSeconds,
                  float realElapseSeconds) override;
    void OnLeave(platform::ProcedureOwner& procedureOwner, bool isShutdown) override;

private:
    void OnLoadSceneSuccess(const platform::FrameworkEventArgs& e);
    void OnLoadSceneFailure(const platform::FrameworkEventArgs& e);
    std::vector<int> m_subscriptions;
};

}  // namespace numerge::flow
