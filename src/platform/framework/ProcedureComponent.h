#pragma once
// The procedure manager: a state machine owned by the manager whose states are the procedures. Every
// available procedure is initialised when the manager is set up; the entrance procedure is entered at
// the end of the first frame after that, and the current procedure is updated each frame in the
// engine's procedure phase.
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/engine/Scheduler.h"
#include "platform/framework/Fsm.h"
#include "platform/framework/GameFramework.h"

namespace numerge::platform {

class ProcedureComponent;
using ProcedureOwner = Fsm<ProcedureComponent>;
using ProcedureBase = FsmState<ProcedureComponent>;

class ProcedureComponent : public FrameworkModule, public Owner {
public:
    ProcedureComponent();
    ~ProcedureComponent() override;
    std::string_view ModuleName() const override { return "Procedure"; }

    // Sets up the machine with every available procedure (each is initialised now) and schedules the
    // entrance procedure. A second set-up is refused.
    void Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures, std::type_index entrance);
    template <class P>
    void Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures) {
        Initialize(std::move(procedures), typeid(P));
    }

    ProcedureOwner* Machine() const { return m_fsm; }
    ProcedureBase* CurrentProcedure() const { return m_fsm ? m_fsm->CurrentState() : nullptr; }
    float CurrentProcedureTime() const { return m_fsm ? m_fsm->CurrentStateTime() : 0.0f; }
    template <class P>
    P* GetProcedure() const {
        return m_fsm ? m_fsm->GetState<P>() : nullptr;
    }
    template <class P>
    bool HasProcedure() const {
        return GetProcedure<P>() != nullptr;
    }
    bool IsStarted() const { return m_fsm && m_fsm->IsRunning(); }

    // Leaves the current procedure with the shutdown flag and destroys the machine.
    void Shutdown() override;

private:
    ProcedureOwner* m_fsm = nullptr;
    int m_updater = -1;
};

}  // namespace numerge::platform
