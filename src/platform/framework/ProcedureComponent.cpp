#include "platform/framework/ProcedureComponent.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Guard.h"
#include "platform/framework/FsmComponent.h"
#include "platform/services/Log.h"

namespace numerge::platform {

ProcedureComponent::ProcedureComponent() {
    m_updater = Engine::AddUpdater(UpdatePhase::Procedure, [this](float elapse, float realElapse) {
        if (m_fsm && m_fsm->IsRunning()) m_fsm->Update(elapse, realElapse);
    });
}

ProcedureComponent::~ProcedureComponent() {
    Engine::RemoveUpdater(m_updater);
    Shutdown();
}

void ProcedureComponent::Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures,
                                    std::type_index entrance) {
    if (m_fsm) throw FsmError("The procedures are already set up.");
    FsmComponent* fsmModule = GameFramework::GetModule<FsmComponent>();
    m_fsm = fsmModule->CreateFsm<ProcedureComponent>("", this, std::move(procedures));
    // Updated here, in the procedure phase, not with the other machines.
    m_fsm->SetUpdatedByModule(false);
    // The entrance starts once the first frame has run (a delayed call of 0 s runs late in the next
    // frame), so everything made while booting is in place.
    Scheduler::Invoke(*this, "StartEntrance", 0.0f, [this, entrance] {
        if (m_fsm && !m_fsm->IsRunning() && !m_fsm->IsDestroyed()) m_fsm->Start(entrance);
    });
}

void ProcedureComponent::Shutdown() {
    Scheduler::CancelAllInvokes(*this);
    if (!m_fsm) return;
    ProcedureOwner* fsm = m_fsm;
    m_fsm = nullptr;
    if (FsmComponent* fsmModule = GameFramework::TryGetModule<FsmComponent>()) {
        fsmModule->DestroyFsm(fsm);
    }
}

}  // namespace numerge::platform
