#pragma once
// The resource module: the current resource variant and the initialisation of the packaged resources.
// The initialisation completes on the next frame (the completion callback runs then).
#include <functional>
#include <string>

#include "platform/engine/Scheduler.h"
#include "platform/framework/GameFramework.h"

namespace numerge::platform {

class ResourceComponent : public FrameworkModule, public Owner {
public:
    std::string_view ModuleName() const override { return "Resource"; }

    const std::string& CurrentVariant() const { return m_currentVariant; }
    void SetCurrentVariant(const std::string& variant) { m_currentVariant = variant; }

    void InitResources(std::function<void()> onComplete);
    bool IsInitialized() const { return m_initialized; }

private:
    std::string m_currentVariant;
    bool m_initialized = false;
};

}  // namespace numerge::platform
