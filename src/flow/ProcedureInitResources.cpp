/*
 * Starts the resource initialisation on entering and moves to the preload once the callback has
 * reported completion. The callback only sets a flag; the state change waits for the next
 * OnUpdate, where the procedure owner is at hand.
 */
#include "flow/ProcedureInitResources.h"

#include "flow/MyGameEntry.h"
#include "flow/ProcedurePreload.h"

namespace numerge::flow {

void ProcedureInitResources::OnEnter(platform::ProcedureOwner& procedureOwner) {
    platform::ProcedureBase::OnEnter(procedureOwner);
    // Cleared before the request, so a callback that runs at once is not overwritten.
    m_InitResourcesComplete = false;
    // The resource module may outlive this procedure at shutdown: check it is still there.
    std::weak_ptr<const void> alive = LifeToken();
    MyGameEntry::Resource->InitResources([this, alive] {
        if (!alive.expired()) m_InitResourcesComplete = true;
    });
}

void ProcedureInitResources::OnUpdate(platform::ProcedureOwner& procedureOwner, float elapseSeconds,
                                      float realElapseSeconds) {
    platform::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    if (!m_InitResourcesComplete) return;
    ChangeState<ProcedurePreload>(procedureOwner);
}

}  // namespace numerge::flow
