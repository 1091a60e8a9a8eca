#pragma once
// The state-machine module: makes, finds and destroys machines, and updates every running machine once
// per frame (the engine's state-machine phase).
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Fsm.h"
#include "platform/framework/GameFramework.h"

namespace numerge::platform {

class FsmComponent : public FrameworkModule {
public:
    FsmComponent();
    ~FsmComponent() override;
    std::string_view ModuleName() const override { return "Fsm"; }

    // Makes a machine; its states are initialised now. A second machine of the same owner type and
    // name is refused.
    template <class T>
    Fsm<T>* CreateFsm(const std::string& name, T* owner, typename Fsm<T>::StateList states) {
        std::string fullName = ShortTypeName(typeid(T)) + "." + name;
        if (Find(fullName)) throw FsmError("Already exist FSM '" + fullName + "'.");
        std::shared_ptr<Fsm<T>> fsm = Fsm<T>::Create(name, owner, std::move(states));
        Fsm<T>* raw = fsm.get();
        m_fsms.push_back(std::move(fsm));
        return raw;
    }
    template <class T>
    Fsm<T>* GetFsm(const std::string& name) const {
        return dynamic_cast<Fsm<T>*>(Find(ShortTypeName(typeid(T)) + "." + name));
    }
    template <class T>
    bool HasFsm(const std::string& name) const {
        return GetFsm<T>(name) != nullptr;
    }
    // Shuts the machine down (its current state is left with the shutdown flag) and forgets it.
    // False when the module does not hold it.
    bool DestroyFsm(FsmBase* fsm);
    template <class T>
    bool DestroyFsm(const std::string& name) {
        return DestroyFsm(GetFsm<T>(name));
    }
    size_t Count() const { return m_fsms.size(); }

    // One frame: every running machine that the module drives, in creation order.
    void Update(float elapseSeconds, float realElapseSeconds);
    void Shutdown() override;

private:
    FsmBase* Find(const std::string& fullName) const;
    std::vector<std::shared_ptr<FsmBase>> m_fsms;
    int m_updater = -1;
};

}  // namespace numerge::platform
