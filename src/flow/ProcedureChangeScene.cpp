/*
 * Swaps the loaded scenes for the next one and waits for the outcome through events. OnEnter
 * subscribes, unloads and starts the load; the success handler only raises a flag, and OnUpdate
 * makes the actual change of procedure. OnLeave ends the subscriptions, so none calls into a
 * procedure that is no longer current.
 */
#include "flow/ProcedureChangeScene.h"

#include <string>

#include "flow/AssetUtility.h"
#include "flow/GamePlay.h"
#include "flow/MyGameEntry.h"
#include "platform/services/Log.h"

namespace numerge::flow {

using platform::FrameworkEvent;

void ProcedureChangeScene::OnEnter(platform::ProcedureOwner& procedureOwner) {
    platform::ProcedureBase::OnEnter(procedureOwner);
    // Cleared on each entry, or the success of an earlier change would count for this one.
    m_IsChangeSceneComplete = false;
    // Subscribed before LoadScene, so a result raised during that call is heard too.
    m_subscriptions = {
        MyGameEntry::Event->Subscribe(FrameworkEvent::LoadSceneSuccess,
                                      [this](auto& e) { OnLoadSceneSuccess(e); }),
        MyGameEntry::Event->Subscribe(FrameworkEvent::LoadSceneFailure,
                                      [this](auto& e) { OnLoadSceneFailure(e); }),
    };
    // The names are held in a local copy, so unloading does not disturb the loop.
    std::vector<std::string> loaded = MyGameEntry::Scene->GetLoadedSceneAssetNames();
    for (const std::string& scene : loaded) MyGameEntry::Scene->UnloadScene(scene);
    std::string nextSceneName = procedureOwner.GetData<std::string>("NextSceneName").value_or("");
    // Passing this as user data lets the handlers tell their own load from others.
    MyGameEntry::Scene->LoadScene(AssetUtility::GetSceneAsset(nextSceneName), this);
}

void ProcedureChangeScene::OnUpdate(platform::ProcedureOwner& procedureOwner, float elapseSeconds,
                                    float realElapseSeconds) {
    platform::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    if (!m_IsChangeSceneComplete) return;
    if (procedureOwner.GetData<std::string>("NextSceneName").value_or("") == "GamePlay")
        ChangeState<GamePlay>(procedureOwner);
}

void ProcedureChangeScene::OnLeave(platform::ProcedureOwner& procedureOwner, bool isShutdown) {
    // The slot may already be empty at shutdown; the ids are forgotten either way.
    if (platform::EventComponent* events = MyGameEntry::Event)
        for (int id : m_subscriptions) events->Unsubscribe(id);
    m_subscriptions.clear();
    platform::ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedureChangeScene::OnLoadSceneSuccess(const platform::FrameworkEventArgs& e) {
    // Loads requested elsewhere raise the same event and must not complete this change.
    if (e.userData != this) return;
    platform::Log::Info("Load scene '" + e.assetName + "' OK.");
    m_IsChangeSceneComplete = true;
}

void ProcedureChangeScene::OnLoadSceneFailure(const platform::FrameworkEventArgs& e) {
    if (e.userData != this) return;
    // The flag stays false, so OnUpdate does not hand over to GamePlay.
    platform::Log::Error("Can not load scene '" + e.assetName + "': " + e.errorMessage);
}

}  // namespace numerge::flow
