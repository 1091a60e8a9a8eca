#include "platform/ads/AdSdk.h"

#include "platform/engine/Engine.h"

namespace numerge::platform {

namespace {

struct InstalledSdk {
    std::unique_ptr<AdSdk> sdk;
    bool resetRegistered = false;
};

InstalledSdk& Installed() {
    static InstalledSdk installed;
    return installed;
}

// A new process has no SDK; the next use installs a fresh simulated network.
void RegisterResetOnce() {
    auto& installed = Installed();
    if (installed.resetRegistered) return;
    installed.resetRegistered = true;
    ProcessReset::Register([] {
        auto& s = Installed();
        s.sdk.reset();
        s.resetRegistered = false;
    });
}

}  // namespace

AdSdk& AdSdk::Instance() {
    auto& installed = Installed();
    if (!installed.sdk) {
        installed.sdk = std::make_unique<SimulatedAdNetwork>();
        RegisterResetOnce();
    }
    return *installed.sdk;
}

void AdSdk::Install(std::unique_ptr<AdSdk> sdk) {
    auto& installed = Installed();
    installed.sdk.reset();  // the old one stops its worker before the new one takes over
    installed.sdk = std::move(sdk);
    RegisterResetOnce();
}

}  // namespace numerge::platform
