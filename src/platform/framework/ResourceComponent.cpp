#include "platform/framework/ResourceComponent.h"

#include <filesystem>

#include "platform/engine/Guard.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace numerge::platform {

void ResourceComponent::InitResources(std::function<void()> onComplete) {
    // The packaged resources are plain files under the assets root; a missing root is worth an error
    // line (every load will fail and say so), but the initialisation itself still completes.
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::path(Assets::Root()) / "Pellago", ec))
        Log::Error("Resources: no packaged assets under '" + Assets::Root() + "'.");
    Scheduler::Invoke(*this, "InitResources", 0.0f, [this, onComplete = std::move(onComplete)] {
        m_initialized = true;
        if (onComplete) onComplete();
    });
}

}  // namespace numerge::platform
