#pragma once
// Initialises the packaged resources and waits for the completion callback.
#include "platform/engine/Scheduler.h"
#include "platform/framework/ProcedureComponent.h"

namespace numerge::flow {

class ProcedureInitResources : public platform::ProcedureBase, public platform::Owner {
public:
    bool m_InitResourcesComplete = false;

    void OnEnter(platform::ProcedureOwner& procedureOwner) override;
    void OnUpdate(platform::ProcedureOwner& procedureOwner, float elapseSeconds,
                  float realElapseSeconds) override;
};

}  // namespace numerge::flow
