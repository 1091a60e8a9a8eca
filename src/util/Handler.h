#pragma once
// Message handlers with identity. A handler is known by its receiver object and the operation it
// calls, so a screen that registers Bind(this, &Form::OnX) when it opens can remove a newly made
// Bind(this, &Form::OnX) when it closes.
#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "util/TypeName.h"

namespace numerge::util {

class HandlerIdentity {
public:
    // No identity: the empty handler.
    HandlerIdentity() = default;

    // A receiver and an operation name (lambdas registered on behalf of an object).
    static HandlerIdentity Named(const void* receiver, std::string op);

    // A receiver and a member function pointer, or no receiver and a free function pointer.
    template <class P>
    static HandlerIdentity Pointer(const void* receiver, P op) {
        HandlerIdentity id;
        id.m_kind = Kind::Pointer;
        id.m_receiver = receiver;
        id.m_ptr = std::make_shared<const P>(op);
        id.m_ptrType = &typeid(P);
        id.m_ptrEqual = [](const void* a, const void* b) {
            return *static_cast<const P*>(a) == *static_cast<const P*>(b);
        };
        return id;
    }

    // An anonymous callable: equal only to copies of the handler it was made for.
    static HandlerIdentity Unique();

    bool IsSet() const { return m_kind != Kind::None; }
    const void* Receiver() const { return m_receiver; }
    const std::string& OperationName() const { return m_op; }

    bool operator==(const HandlerIdentity& other) const;

private:
    enum class Kind { None, Named, Pointer, Unique };
    Kind m_kind = Kind::None;
    const void* m_receiver = nullptr;
    std::string m_op;
    // The function pointer (Pointer) or the token (Unique), shared by copies.
    std::shared_ptr<const void> m_ptr;
    const std::type_info* m_ptrType = nullptr;
    bool (*m_ptrEqual)(const void*, const void*) = nullptr;
};

// Type-erased base of every handler kind; the messenger stores and compares these.
class Delegate {
public:
    virtual ~Delegate() = default;

    // The exact signature (kind, argument types, result type) and its readable spelling.
    virtual std::type_index Signature() const = 0;
    virtual std::string SignatureName() const = 0;
    // True for a default-made handler, which calls nothing.
    virtual bool IsEmpty() const = 0;
    virtual std::shared_ptr<const Delegate> Clone() const = 0;

    const HandlerIdentity& Identity() const { return m_identity; }

    // Same signature and same (receiver, operation). Empty handlers equal nothing.
    bool SameHandler(const Delegate& other) const {
        return !IsEmpty() && !other.IsEmpty() && Signature() == other.Signature() &&
               m_identity == other.m_identity;
    }

protected:
    Delegate() = default;
    explicit Delegate(HandlerIdentity identity) : m_identity(std::move(identity)) {}
    Delegate(const Delegate&) = default;
    Delegate(Delegate&&) noexcept = default;
    Delegate& operator=(const Delegate&) = default;
    Delegate& operator=(Delegate&&) noexcept = default;

    static void RequireReceiver(const void* receiver) {
        if (receiver == nullptr) throw std::invalid_argument("Message handler bound to a null receiver.");
    }

private:
    HandlerIdentity m_identity;
};

// A handler returning R and taking Args; Action and Func below are its two public kinds.
template <class Kind, class R, class... Args>
class BasicHandler : public Delegate {
public:
    using Function = std::function<R(Args...)>;

    // The empty handler.
    BasicHandler() = default;

    // Member function of obj.
    template <class T, class Method>
    requires std::is_member_function_pointer_v<Method> && std::is_invocable_r_v<R, Method, T*, Args...>
    static Kind Bind(T* obj, Method method) {
        RequireReceiver(obj);
        return Kind(HandlerIdentity::Pointer(static_cast<const void*>(obj), method),
                    [obj, method](Args... args) -> R { return std::invoke(method, obj, args...); });
    }

    // Free (or static member) function.
    template <class F>
    requires std::is_function_v<F> && std::is_invocable_r_v<R, F*, Args...>
    static Kind Bind(F* fn) {
        if (fn == nullptr) throw std::invalid_argument("Message handler bound to a null function.");
        return Kind(HandlerIdentity::Pointer(nullptr, fn), Function(fn));
    }

    // Any callable, known by (receiver, op): two Of() calls with the same receiver and name are equal.
    static Kind Of(const void* receiver, std::string op, Function fn) {
        RequireReceiver(receiver);
        if (!fn) return Kind();
        return Kind(HandlerIdentity::Named(receiver, std::move(op)), std::move(fn));
    }

    // Any callable without a receiver: equal only to copies of the handler returned.
    static Kind From(Function fn) {
        if (!fn) return Kind();
        return Kind(HandlerIdentity::Unique(), std::move(fn));
    }

    R operator()(Args... args) const {
        if (!m_fn) throw std::bad_function_call();
        return m_fn(args...);
    }

    bool IsEmpty() const override { return !m_fn; }
    std::type_index Signature() const override { return typeid(Kind); }
    std::string SignatureName() const override { return Kind::Name(); }
    std::shared_ptr<const Delegate> Clone() const override {
        return std::make_shared<const Kind>(static_cast<const Kind&>(*this));
    }

    bool operator==(const BasicHandler& other) const { return SameHandler(other); }

protected:
    BasicHandler(HandlerIdentity identity, Function fn)
        : Delegate(std::move(identity)), m_fn(std::move(fn)) {}

private:
    Function m_fn;
};

// Handler returning nothing.
template <class... Args>
class Action final : public BasicHandler<Action<Args...>, void, Args...> {
    using Base = BasicHandler<Action<Args...>, void, Args...>;
    friend Base;

public:
    Action() = default;
    static std::string Name() { return "Action<" + TypeNameList<Args...>() + ">"; }

private:
    Action(HandlerIdentity identity, typename Base::Function fn) : Base(std::move(identity), std::move(fn)) {}
};

// Handler returning R.
template <class R, class... Args>
class Func final : public BasicHandler<Func<R, Args...>, R, Args...> {
    using Base = BasicHandler<Func<R, Args...>, R, Args...>;
    friend Base;

public:
    Func() = default;
    static std::string Name() { return "Func<" + TypeNameList<R, Args...>() + ">"; }

private:
    Func(HandlerIdentity identity, typename Base::Function fn) : Base(std::move(identity), std::move(fn)) {}
};

}  // namespace numerge::util
