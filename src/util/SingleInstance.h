#pragma once
// Base of a class with one process-wide instance: I() makes it with its parameterless constructor on
// first access and returns the same object ever after.
#include <memory>

namespace numerge::util {

template <class T>
class SingleInstance {
public:
    static T& I() {
        if (!Slot()) Slot().reset(new T());
        return *Slot();
    }
    static bool HasInstance() { return Slot() != nullptr; }
    // Drops the instance, so the next access makes a new one: a new process for tests, and the
    // server-time helper's dispose.
    static void DropInstance() { Slot().reset(); }

protected:
    SingleInstance() = default;

private:
    static std::unique_ptr<T>& Slot() {
        static std::unique_ptr<T> instance;
        return instance;
    }
};

}  // namespace numerge::util
