/*
 * Polls a set of flags until the loads have reported, then starts the game. OnEnter subscribes to
 * the load events and begins the loads; each load enters its asset name in m_LoadedFlag as false.
 * The event handlers set that entry to true or erase it, and OnUpdate stays in this state while a
 * false entry is left. After that it restores the saved data and changes state, in that order.
 * OnLeave takes the subscriptions back.
 */
#include "flow/ProcedurePreload.h"
#include "flow/GameSettings.h"

#include "core/GlobalMgr.h"
#include "flow/AppStartup.h"
#include "flow/AssetUtility.h"
#include "flow/MyGameEntry.h"
#include "flow/MyProperties.h"
#include "flow/ProcedureChangeScene.h"
#include "persistence/DataManagerPool.h"
#include "platform/services/Log.h"

namespace numerge::flow {

using platform::FrameworkEvent;
using platform::FrameworkEventArgs;
using platform::Language;
using platform::Log;

// Starts empty. With no names here, the dictionary is the one load that OnUpdate waits for.
std::vector<std::string> ProcedurePreload::DataTableNames;

void ProcedurePreload::OnEnter(platform::ProcedureOwner& procedureOwner) {
    platform::ProcedureBase::OnEnter(procedureOwner);
    platform::EventComponent* events = MyGameEntry::Event;
    // The subscriptions stand before the first load begins, so a load that reports at once still
    // finds its handler. The ids are kept because OnLeave needs them to unsubscribe.
    m_subscriptions = {
        events->Subscribe(FrameworkEvent::LoadDataTableSuccess,
                          [this](auto& e) { OnLoadDataTableSuccess(e); }),
        events->Subscribe(FrameworkEvent::LoadDataTableFailure,
                          [this](auto& e) { OnLoadDataTableFailure(e); }),
        events->Subscribe(FrameworkEvent::LoadDictionarySuccess,
                          [this](auto& e) { OnLoadDictionarySuccess(e); }),
        events->Subscribe(FrameworkEvent::LoadDictionaryFailure,
                          [this](auto& e) { OnLoadDictionaryFailure(e); }),
    };
    // Each entry into this state gets its own single English retry.
    m_triedEnglish = false;
    PreloadResources();
}

void ProcedurePreload::OnUpdate(platform::ProcedureOwner& procedureOwner, float elapseSeconds,
                                float realElapseSeconds) {
    platform::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    // One false entry keeps the state for another frame. A failed load has no entry any more, so
    // it lets the loop pass just as a finished one does.
    for (const auto& [name, loaded] : m_LoadedFlag)
        if (!loaded) return;
    MyProperties::Instance().OnDataTablesLoaded();
    InitDataManagerPool();
    // The scene name is set before the state changes, so it is in place when the next state is
    // entered.
    procedureOwner.SetData<std::string>("NextSceneName", "GamePlay");
    ChangeState<ProcedureChangeScene>(procedureOwner);
}

void ProcedurePreload::OnLeave(platform::ProcedureOwner& procedureOwner, bool isShutdown) {
    // The handlers capture this object, so they must not be called once the state is left. Without
    // an event component the ids are just dropped.
    if (platform::EventComponent* events = MyGameEntry::Event)
        for (int id : m_subscriptions) events->Unsubscribe(id);
    m_subscriptions.clear();
    platform::ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedurePreload::PreloadResources() {
    for (const std::string& name : DataTableNames) LoadDataTable(name);
    LoadDictionary(kDictionaryName);
}

void ProcedurePreload::LoadDataTable(const std::string& dataTableName) {
    std::string asset = AssetUtility::GetDataTableAsset(dataTableName, false);
    // The flag is set before the load starts. Set afterwards, it would overwrite the true of a
    // load that reports at once, and OnUpdate would wait without end.
    m_LoadedFlag[asset] = false;
    DataTableLoad(dataTableName, asset);
}

void ProcedurePreload::DataTableLoad(const std::string& dataTableName,
                                     const std::string& dataTableAssetName) {
    if (dataTableName.empty()) return;
    // "RowType" or "RowType_TableName".
    std::vector<std::string> parts;
    // For "Row_A" the first pass finds the separator at 3 and takes "Row", then start becomes 4.
    // The second pass finds none, and substr cuts the oversized count down to the rest, "A". A
    // name without a separator gives one part and so an empty table name.
    size_t start = 0;
    while (true) {
        size_t sep = dataTableName.find('_', start);
        parts.push_back(dataTableName.substr(start, sep - start));
        if (sep == std::string::npos) break;
        start = sep + 1;
    }
    if (parts.size() > 2) return;
    const std::string& rowType = parts[0];
    std::string tableName = parts.size() == 2 ? parts[1] : std::string();
    if (!MyGameEntry::DataTable->HasRowType(rowType)) return;
    platform::DataTableBase* table = MyGameEntry::DataTable->CreateDataTable(rowType, tableName);
    // This object goes along as user data; the handlers use it to tell their own loads from
    // others.
    table->ReadData(dataTableAssetName, 100, this);
}

void ProcedurePreload::LoadDictionary(const std::string& dictionaryName) {
    std::string asset = AssetUtility::GetDictionaryAsset(dictionaryName, false);
    m_LoadedFlag[asset] = false;
    MyGameEntry::Localization->ReadData(asset, this);
}

void ProcedurePreload::OnLoadDataTableSuccess(const FrameworkEventArgs& e) {
    // The events reach every subscriber, so a load started with other user data must not touch the
    // flags here.
    if (e.userData != this) return;
    m_LoadedFlag[e.assetName] = true;
    Log::Info("Load data table '" + e.assetName + "' OK.");
}

void ProcedurePreload::OnLoadDataTableFailure(const FrameworkEventArgs& e) {
    if (e.userData != this) return;
    // Nothing reads the tables: note the failure and stop waiting for it.
    Log::Error("Can not load data table '" + e.assetName + "': " + e.errorMessage);
    m_LoadedFlag.erase(e.assetName);
}

void ProcedurePreload::OnLoadDictionarySuccess(const FrameworkEventArgs& e) {
    if (e.userData != this) return;
    m_LoadedFlag[e.assetName] = true;
    Log::Info("Load dictionary '" + e.assetName + "' OK.");
    FillMissingFromEnglish();
}

void ProcedurePreload::OnLoadDictionaryFailure(const FrameworkEventArgs& e) {
    if (e.userData != this) return;
    // The failed entry goes before the retry enters its own. Erasing it later could remove the
    // retry's flag when both have the same asset name, and the wait would end too early.
    m_LoadedFlag.erase(e.assetName);
    platform::LocalizationComponent* localization = MyGameEntry::Localization;
    // The flag stops a second retry, and when the language is English already there is nothing
    // else to fall back to.
    if (!m_triedEnglish && localization->GetLanguage() != Language::English) {
        m_triedEnglish = true;
        Log::Error("Can not load dictionary '" + e.assetName + "': " + e.errorMessage +
                   " Falling back to English.");
        // The English texts replace whatever the failed file had added.
        localization->RemoveAllRawStrings();
        // Language and variant change before the load is asked for, so the retry runs under the
        // English choice.
        localization->SetLanguage(Language::English);
        if (!MyGameEntry::Base->EditorResourceMode())
            MyGameEntry::Resource->SetCurrentVariant(AppStartup::ResourceVariantFor(Language::English));
        LoadDictionary(kDictionaryName);
        return;
    }
    // No dictionary entry is left at this point, so OnUpdate goes on once the other loads are
    // settled.
    Log::Error("Can not load dictionary '" + e.assetName + "': " + e.errorMessage +
               " Going on without a dictionary.");
}

void ProcedurePreload::InitDataManagerPool() {
    // The pool restores the record; a save it cannot read is kept aside by the data manager and the
    // game starts from a new record. Nothing may stop the chain here.
    try {
        persistence::DataManagerPool::Instance().OnInit();
    } catch (const std::exception& ex) {
        // Since the exception ends here, OnUpdate still reaches the scene change after it.
        Log::Error(std::string("The data managers can not be set up: ") + ex.what());
    }
}

}  // namespace numerge::flow
