/*
 * Keeps the list of loaded scene names and reports each load or unload request through the event
 * module. Both requests follow the same path: fill in the event arguments, check the request
 * against the list, change the list if it is accepted, then fire exactly one success or failure
 * event. Callers learn the result from that event, since neither method returns one.
 */
#include "platform/framework/SceneComponent.h"

#include <algorithm>

#include "platform/framework/EventComponent.h"

namespace numerge::platform {

namespace {
bool IsSceneAssetName(const std::string& name) {
    const std::string prefix = "Assets/";
    const std::string ext = SceneComponent::kSceneExtension;
    // The strict size test demands at least one character between prefix and extension:
    // "Assets/.scene" has 13 characters, the sum of both parts, and is refused. It also comes
    // first so that the subtraction below cannot wrap around.
    return name.size() > prefix.size() + ext.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}
}  // namespace

bool SceneComponent::SceneIsLoaded(const std::string& sceneAssetName) const {
    return std::find(m_loaded.begin(), m_loaded.end(), sceneAssetName) != m_loaded.end();
}

void SceneComponent::LoadScene(const std::string& sceneAssetName, void* userData) {
    FrameworkEventArgs args;
    args.assetName = sceneAssetName;
    args.userData = userData;
    if (!IsSceneAssetName(sceneAssetName)) {
        args.id = FrameworkEvent::LoadSceneFailure;
        args.errorMessage = "Scene asset name '" + sceneAssetName + "' is invalid.";
    } else if (SceneIsLoaded(sceneAssetName)) {
        args.id = FrameworkEvent::LoadSceneFailure;
        args.errorMessage = "Scene asset '" + sceneAssetName + "' is already loaded.";
    } else {
        // Recorded before the event is fired, so a handler that asks SceneIsLoaded gets true. The
        // duplicate check above keeps each name in the list once.
        m_loaded.push_back(sceneAssetName);
        args.id = FrameworkEvent::LoadSceneSuccess;
    }
    GameFramework::GetModule<EventComponent>()->Fire(std::move(args));
}

void SceneComponent::UnloadScene(const std::string& sceneAssetName, void* userData) {
    FrameworkEventArgs args;
    args.assetName = sceneAssetName;
    args.userData = userData;
    // The name's form is not checked here: a malformed name was never recorded, so it fails as not
    // loaded.
    auto it = std::find(m_loaded.begin(), m_loaded.end(), sceneAssetName);
    if (it == m_loaded.end()) {
        args.id = FrameworkEvent::UnloadSceneFailure;
        args.errorMessage = "Scene asset '" + sceneAssetName + "' is not loaded.";
    } else {
        m_loaded.erase(it);
        args.id = FrameworkEvent::UnloadSceneSuccess;
    }
    GameFramework::GetModule<EventComponent>()->Fire(std::move(args));
}

}  // namespace numerge::platform
