#pragma once
// Loads the data tables (none) and the one dictionary, then restores the saved game through the
// data-manager pool and hands over to the scene change. A dictionary that fails to load is replaced
// by the English one once; if that fails too the game goes on without a dictionary.
#include <map>
#include <string>
#include <vector>

#include "platform/framework/EventComponent.h"
#include "platform/framework/ProcedureComponent.h"

namespace numerge::flow {

class ProcedurePreload : public platform::ProcedureBase {
public:
    static std::vector<std::string> DataTableNames;
    static constexpr const char* kDictionaryName = "Default";

    std::map<std::string, bool> m_LoadedFlag;

    void OnEnter(platform::ProcedureOwner& procedureOwner) override;
    void OnUpdate(platform::ProcedureOwner& procedureOwner, float elapseSeconds,
                  float realElapseSeconds) override;
    void OnLeave(platform::ProcedureOwner& procedureOwner, bool isShutdown) override;

    void LoadDataTable(const std::string& dataTableName);
    void LoadDictionary(const std::string& dictionaryName);

private:
    void PreloadResources();
    void DataTableLoad(const std::string& dataTableName, const std::string& dataTableAssetName);
    void OnLoadDataTableSuccess(const platform::FrameworkEventArgs& e);
    void OnLoadDataTableFailure(const platform::FrameworkEventArgs& e);
    void OnLoadDictionarySuccess(const platform::FrameworkEventArgs& e);
    void OnLoadDictionaryFailure(const platform::FrameworkEventArgs& e);
    void InitDataManagerPool();

    std::vector<int> m_subscriptions;
    bool m_triedEnglish = false;
};

}  // namespace numerge::flow
