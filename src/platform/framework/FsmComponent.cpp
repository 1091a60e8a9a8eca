#include "platform/framework/FsmComponent.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Guard.h"

namespace numerge::platform {

FsmComponent::FsmComponent() {
    m_updater = Engine::AddUpdater(UpdatePhase::StateMachines,
                                   [this](float elapse, float realElapse) { Update(elapse, realElapse); });
}

FsmComponent::~FsmComponent() {
    Engine::RemoveUpdater(m_updater);
    Shutdown();
}

FsmBase* FsmComponent::Find(const std::string& fullName) const {
    for (const auto& fsm : m_fsms)
        if (fsm->FullName() == fullName) return fsm.get();
    return nullptr;
}

bool FsmComponent::DestroyFsm(FsmBase* fsm) {
    auto it = std::find_if(m_fsms.begin(), m_fsms.end(), [fsm](const auto& f) { return f.get() == fsm; });
    if (!fsm || it == m_fsms.end()) return false;
    // Keep it alive while its states leave: a state may look itself up through the module.
    std::shared_ptr<FsmBase> keep = *it;
    m_fsms.erase(it);
    keep->Shutdown();
    return true;
}

void FsmComponent::Update(float elapseSeconds, float realElapseSeconds) {
    // A state's update may make or destroy machines: walk a snapshot and skip the destroyed.
    std::vector<std::shared_ptr<FsmBase>> snapshot = m_fsms;
    for (const auto& fsm : snapshot) {
        if (fsm->IsDestroyed() || !fsm->IsRunning() || !fsm->UpdatedByModule()) continue;
        Guarded("state machine update", [&] { fsm->Update(elapseSeconds, realElapseSeconds); });
    }
}

void FsmComponent::Shutdown() {
    while (!m_fsms.empty()) {
        std::shared_ptr<FsmBase> last = m_fsms.back();
        m_fsms.pop_back();
        Guarded("state machine shutdown", [&] { last->Shutdown(); });
    }
}

}  // namespace numerge::platform
