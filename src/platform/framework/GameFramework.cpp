#include "platform/framework/GameFramework.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Guard.h"

namespace numerge::platform {

namespace {

struct Entry {
    std::type_index type;
    std::unique_ptr<FrameworkModule> module;
};

struct Registry {
    std::vector<Entry> entries;  // creation order
};

Registry*& RegistrySlot() {
    static Registry* registry = nullptr;
    return registry;
}

void DestroyAll(Registry& registry) {
    // Every module shuts down first, last made first, while all of them still exist: the procedure
    // manager's last procedure closes its forms through the UI module, made after it. Then they are
    // destroyed one at a time from the back, so a destructor can still look up the modules made
    // before it.
    for (size_t i = registry.entries.size(); i-- > 0;) {
        FrameworkModule* module = registry.entries[i].module.get();
        Guarded("framework module shutdown", [module] { module->Shutdown(); });
    }
    while (!registry.entries.empty()) {
        std::unique_ptr<FrameworkModule> doomed = std::move(registry.entries.back().module);
        registry.entries.pop_back();
        doomed.reset();
    }
}

Registry& TheRegistry() {
    Registry*& slot = RegistrySlot();
    if (!slot) {
        slot = new Registry();
        ProcessReset::Register([] {
            Registry*& s = RegistrySlot();
            if (!s) return;
            DestroyAll(*s);
            delete s;
            s = nullptr;
        });
    }
    return *slot;
}

}  // namespace

FrameworkModule* GameFramework::Find(std::type_index type) {
    Registry* registry = RegistrySlot();
    if (!registry) return nullptr;
    for (Entry& e : registry->entries)
        if (e.type == type) return e.module.get();
    return nullptr;
}

void GameFramework::Add(std::type_index type, std::unique_ptr<FrameworkModule> module) {
    TheRegistry().entries.push_back(Entry{type, std::move(module)});
}

std::vector<std::string> GameFramework::ModuleNames() {
    std::vector<std::string> names;
    if (Registry* registry = RegistrySlot())
        for (const Entry& e : registry->entries) names.emplace_back(e.module->ModuleName());
    return names;
}

size_t GameFramework::ModuleCount() {
    Registry* registry = RegistrySlot();
    return registry ? registry->entries.size() : 0;
}

void GameFramework::Shutdown() {
    if (Registry* registry = RegistrySlot()) DestroyAll(*registry);
}

}  // namespace numerge::platform
