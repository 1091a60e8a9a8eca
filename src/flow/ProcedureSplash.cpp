/*
 * Leaves on its first update without waiting for anything. Editor resource mode skips
 * ProcedureInitResources and goes straight to the preload; otherwise the resources are initialised
 * first.
 */
#include "flow/ProcedureSplash.h"

#include "flow/MyGameEntry.h"
#include "flow/ProcedureInitResources.h"
#include "flow/ProcedurePreload.h"

namespace numerge::flow {

void ProcedureSplash::OnUpdate(platform::ProcedureOwner& procedureOwner, float elapseSeconds,
                               float realElapseSeconds) {
    platform::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    if (MyGameEntry::Base->EditorResourceMode())
        ChangeState<ProcedurePreload>(procedureOwner);
    else
        ChangeState<ProcedureInitResources>(procedureOwner);
}

}  // namespace numerge::flow
