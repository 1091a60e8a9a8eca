#pragma once
// Framework modules the game fetches and holds but never uses; each has only its name (and sound, the
// one-shot player it would forward to).
#include <string>

#include "platform/engine/Engine.h"
#include "platform/framework/GameFramework.h"

namespace numerge::platform {

class DataNodeComponent : public FrameworkModule {
public:
    std::string_view ModuleName() const override { return "DataNode"; }
};

class DebuggerComponent : public FrameworkModule {
public:
    std::string_view ModuleName() const override { return "Debugger"; }
};

class DownloadComponent : public FrameworkModule {
public:
    std::string_view ModuleName() const override { return "Download"; }
};

class EntityComponent : public FrameworkModule {
public:
    std::string_view ModuleName() const override { return "Entity"; }
};

class NetworkComponent : public FrameworkModule {
public:
    std::string_view ModuleName() const override { return "Network"; }
};

class ObjectPoolComponent : public FrameworkModule {
public:
    std::string_view ModuleName() const override { return "ObjectPool"; }
};

class SoundComponent : public FrameworkModule {
public:
    std::string_view ModuleName() const override { return "Sound"; }
    void PlaySound(const std::string& name) { Engine::PlaySound(name); }
};

class WebRequestComponent : public FrameworkModule {
public:
    std::string_view ModuleName() const override { return "WebRequest"; }
};

}  // namespace numerge::platform
