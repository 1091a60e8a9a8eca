#pragma once
// Shows nothing; on its first update hands over to the resource initialisation (or straight to the
// preload when assets are read from the project folder).
#include "platform/framework/ProcedureComponent.h"

namespace numerge::flow {

class ProcedureSplash : public platform::ProcedureBase {
public:
    void OnUpdate(platform::ProcedureOwner& procedureOwner, float elapseSeconds,
                  float realElapseSeconds) override;
};

}  // namespace numerge::flow
