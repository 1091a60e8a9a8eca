#pragma once
// Finite-state machines with an owner. The states are initialised when the machine is made, the
// first one is entered on Start, the current one is updated each frame, and a change of state is
// synchronous: the current state is left, then the target entered, inside the call. Shutting the
// machine down leaves the current state with the shutdown flag and destroys every state.
// A machine also carries named data variables of any type.
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace numerge::platform {

// A misuse of a state machine: unknown state, changing state before Start, starting twice...
class FsmError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// "numerge::flow::GameReady" -> "GameReady" (from the compiler's name of the type).
std::string ShortTypeName(const char* mangledName);
inline std::string ShortTypeName(const std::type_info& type) {
    return ShortTypeName(type.name());
}

template <class T>
class Fsm;

template <class T>
class FsmState {
public:
    virtual ~FsmState() = default;
    virtual void OnInit(Fsm<T>& fsm) { (void)fsm; }
    virtual void OnEnter(Fsm<T>& fsm) { (void)fsm; }
    virtual void OnUpdate(Fsm<T>& fsm, float elapseSeconds, float realElapseSeconds) {
        (void)fsm;
        (void)elapseSeconds;
        (void)realElapseSeconds;
    }
    virtual void OnLeave(Fsm<T>& fsm, bool isShutdown) {
        (void)fsm;
        (void)isShutdown;
    }
    virtual void OnDestroy(Fsm<T>& fsm) { (void)fsm; }

protected:
    template <class S>
    void ChangeState(Fsm<T>& fsm) {
        fsm.template ChangeState<S>();
    }
};

// What the state-machine module needs to know of a machine, whatever its owner type.
class FsmBase {
public:
    virtual ~FsmBase() = default;
    const std::string& Name() const { return m_name; }
    // Owner type and name: machines of different owner types may share a name.
    std::string FullName() const { return ShortTypeName(OwnerType()) + "." + m_name; }
    virtual const std::type_info& OwnerType() const = 0;
    virtual size_t StateCount() const = 0;
    virtual std::string CurrentStateName() const = 0;
    bool IsRunning() const { return m_running; }
    bool IsDestroyed() const { return m_destroyed; }
    float CurrentStateTime() const { return m_currentStateTime; }
    // A machine updated by its own driver (the procedures) is skipped by the module's frame update.
    bool UpdatedByModule() const { return m_updatedByModule; }
    void SetUpdatedByModule(bool v) { m_updatedByModule = v; }

    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    virtual void Shutdown() = 0;

    // Named data.
    template <class V>
    void SetData(const std::string& name, V value) {
        if (name.empty()) throw FsmError("Data name is invalid.");
        m_data[name] = std::move(value);
    }
    // The value stored under the name, nothing when absent or of another type.
    template <class V>
    std::optional<V> GetData(const std::string& name) const {
        auto it = m_data.find(name);
        if (it == m_data.end()) return std::nullopt;
        if (const V* v = std::any_cast<V>(&it->second)) return *v;
        return std::nullopt;
    }
    bool HasData(const std::string& name) const { return m_data.count(name) != 0; }
    bool RemoveData(const std::string& name) { return m_data.erase(name) != 0; }

protected:
    explicit FsmBase(std::string name) : m_name(std::move(name)) {}
    std::string m_name;
    bool m_running = false;
    bool m_destroyed = false;
    bool m_updatedByModule = true;
    float m_currentStateTime = 0;

private:
    std::map<std::string, std::any> m_data;
};

template <class T>
class Fsm final : public FsmBase {
public:
    using StateList = std::vector<std::unique_ptr<FsmState<T>>>;

    // Makes the machine and initialises every state, in list order.
    static std::unique_ptr<Fsm> Create(std::string name, T* owner, StateList states) {
        if (!owner) throw FsmError("FSM owner is invalid.");
        if (states.empty()) throw FsmError("FSM states is invalid.");
        std::unique_ptr<Fsm> fsm(new Fsm(std::move(name), owner));
        for (auto& state : states) {
            if (!state) throw FsmError("FSM states is invalid.");
            std::type_index type = typeid(*state);
            if (fsm->m_byType.count(type))
                throw FsmError("FSM '" + fsm->FullName() + "' state '" + ShortTypeName(typeid(*state)) +
                               "' is already exist.");
            fsm->m_byType.emplace(type, state.get());
            fsm->m_states.push_back(std::move(state));
        }
        for (auto& state : fsm->m_states) state->OnInit(*fsm);
        return fsm;
    }

    T* Owner() const { return m_owner; }
    const std::type_info& OwnerType() const override { return typeid(T); }
    size_t StateCount() const override { return m_states.size(); }
    FsmState<T>* CurrentState() const { return m_current; }
    std::string CurrentStateName() const override {
        return m_current ? ShortTypeName(typeid(*m_current)) : std::string();
    }

    template <class S>
    bool HasState() const {
        return m_byType.count(typeid(S)) != 0;
    }
    template <class S>
    S* GetState() const {
        auto it = m_byType.find(typeid(S));
        return it == m_byType.end() ? nullptr : static_cast<S*>(it->second);
    }

    template <class S>
    void Start() {
        Start(typeid(S));
    }
    void Start(std::type_index type) {
        if (m_destroyed) throw FsmError("FSM '" + FullName() + "' is destroyed.");
        if (m_running) throw FsmError("FSM '" + FullName() + "' is running, can not start again.");
        FsmState<T>* state = Lookup(type);
        m_running = true;
        m_currentStateTime = 0;
        m_current = state;
        m_current->OnEnter(*this);
    }

    template <class S>
    void ChangeState() {
        ChangeState(typeid(S));
    }
    void ChangeState(std::type_index type) {
        if (!m_current) throw FsmError("Current state is invalid.");
        FsmState<T>* state = Lookup(type);
        m_current->OnLeave(*this, false);
        m_currentStateTime = 0;
        m_current = state;
        m_current->OnEnter(*this);
    }

    void Update(float elapseSeconds, float realElapseSeconds) override {
        if (!m_current || m_destroyed) return;
        m_currentStateTime += elapseSeconds;
        m_current->OnUpdate(*this, elapseSeconds, realElapseSeconds);
    }

    void Shutdown() override {
        if (m_destroyed) return;
        m_destroyed = true;
        if (FsmState<T>* leaving = m_current) {
            m_current = nullptr;
            leaving->OnLeave(*this, true);
        }
        m_running = false;
        for (auto& state : m_states) state->OnDestroy(*this);
    }

    ~Fsm() override = default;

private:
    Fsm(std::string name, T* owner) : FsmBase(std::move(name)), m_owner(owner) {}
    FsmState<T>* Lookup(std::type_index type) const {
        auto it = m_byType.find(type);
        if (it == m_byType.end())
            throw FsmError("FSM '" + FullName() + "' can not find state '" + ShortTypeName(type.name()) +
                           "'.");
        return it->second;
    }

    T* m_owner;
    StateList m_states;
    std::map<std::type_index, FsmState<T>*> m_byType;
    FsmState<T>* m_current = nullptr;
};

}  // namespace numerge::platform
