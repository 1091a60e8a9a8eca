#pragma once
// The scene module: scenes loaded and unloaded by asset name. The game's scenes are built in code, so a
// load only records the scene; its notification (with the user data) is delivered on the next frame.
#include <string>
#include <vector>

#include "platform/framework/GameFramework.h"

namespace numerge::platform {

class SceneComponent : public FrameworkModule {
public:
    // Scene asset names: "Assets/Pellago/Scenes/" + name + kSceneExtension.
    static constexpr const char* kSceneExtension = ".scene";

    std::string_view ModuleName() const override { return "Scene"; }

    const std::vector<std::string>& GetLoadedSceneAssetNames() const { return m_loaded; }
    bool SceneIsLoaded(const std::string& sceneAssetName) const;
    // Fires LoadSceneSuccess, or LoadSceneFailure for a name that is not a scene asset or is already
    // loaded.
    void LoadScene(const std::string& sceneAssetName, void* userData = nullptr);
    // Fires UnloadSceneSuccess, or UnloadSceneFailure when the scene is not loaded.
    void UnloadScene(const std::string& sceneAssetName, void* userData = nullptr);

private:
    std::vector<std::string> m_loaded;
};

}  // namespace numerge::platform
