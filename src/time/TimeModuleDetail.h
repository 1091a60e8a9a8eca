#pragma once
// Small helpers shared by the timer service's source files.
#include <memory>
#include <utility>
#include <vector>

namespace numerge::time::detail {

// Truncates toward zero into an int, saturating at the ends of the range (0 for NaN).
int TruncToInt(double v);

// The entries of a registry as the step found them. Callbacks may register and remove timers while
// the step walks it; the snapshot keeps every entry alive, and an entry that has left its registry
// meanwhile is skipped (see StillRegistered).
template <class Registry>
auto TakeSnapshot(const Registry& registry) {
    std::vector<std::pair<int, typename Registry::mapped_type>> snapshot;
    snapshot.reserve(registry.size());
    for (const auto& [id, entry] : registry) snapshot.emplace_back(id, entry);
    return snapshot;
}

// True when the entry is still registered under its id. `removals` says whether anything left the
// service's registries since the snapshot was taken; only then is the registry searched.
template <class Registry, class Ptr>
bool StillRegistered(const Registry& registry, int id, const Ptr& entry, bool removals) {
    if (!removals) return true;
    const auto it = registry.find(id);
    return it != registry.end() && it->second == entry;
}

}  // namespace numerge::time::detail
