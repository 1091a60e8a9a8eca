#include "platform/framework/FsmComponent.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Guard.h"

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
    // A state's update may make or destroy machines (or this module): walk a snapshot of our own and
    // skip the destroyed. The game runs a machine or two, so the snapshot sits on the stack.
    constexpr size_t kInline = 4;
    std::array<std::shared_ptr<FsmBase>, kInline> inlineSnapshot;
    std::vector<std::shared_ptr<FsmBase>> heapSnapshot;
    std::shared_ptr<FsmBase>* snapshot = inlineSnapshot.data();
    const size_t count = m_fsms.size();
    if (count > kInline) {
        heapSnapshot = m_fsms;
        snapshot = heapSnapshot.data();
    } else {
        std::copy(m_fsms.begin(), m_fsms.end(), inlineSnapshot.begin());
    }
    for (size_t i = 0; i < count; ++i) {
        const std::shared_ptr<FsmBase>& fsm = snapshot[i];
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
