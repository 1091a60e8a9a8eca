#pragma once
// The application framework's module registry. Each module is made on its first fetch and held until
// the framework shuts down (last made, first shut down). Modules are found by their class.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace numerge::platform {

class FrameworkModule {
public:
    virtual ~FrameworkModule() = default;
    virtual std::string_view ModuleName() const = 0;
    // Runs once when the framework shuts down, before the module is destroyed.
    virtual void Shutdown() {}
};

class GameFramework {
public:
    // The module of that class, made on first fetch.
    template <class T>
    static T* GetModule() {
        if (FrameworkModule* found = Find(typeid(T))) return static_cast<T*>(found);
        auto made = std::make_unique<T>();
        T* raw = made.get();
        Add(typeid(T), std::move(made));
        return raw;
    }
    // The module of that class if it has been made; null otherwise (nothing is made).
    template <class T>
    static T* TryGetModule() {
        return static_cast<T*>(Find(typeid(T)));
    }
    // Names of the modules in the order they were made.
    static std::vector<std::string> ModuleNames();
    static size_t ModuleCount();
    // Shuts every module down, last made first, while all still exist; then destroys them all.
    static void Shutdown();

private:
    static FrameworkModule* Find(std::type_index type);
    static void Add(std::type_index type, std::unique_ptr<FrameworkModule> module);
};

}  // namespace numerge::platform
