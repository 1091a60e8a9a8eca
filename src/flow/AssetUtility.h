#pragma once
// Asset names of the start-up chain: dictionaries, data tables and scenes.
#include <string>

namespace numerge::flow {

class AssetUtility {
public:
    // "Assets/Pellago/Localization/<language>/Dictionaries/<name>.json" for the current language
    // ("bytes" instead of "json" when fromBytes).
    static std::string GetDictionaryAsset(const std::string& assetName, bool fromBytes);
    // The same for a named language ("English").
    static std::string GetDictionaryAsset(const std::string& languageName, const std::string& assetName,
                                          bool fromBytes);
    // "Assets/Pellago/DataTables/<name>.txt" ("bytes" when fromBytes).
    static std::string GetDataTableAsset(const std::string& assetName, bool fromBytes);
    // "Assets/Pellago/Scenes/<name>.scene".
    static std::string GetSceneAsset(const std::string& assetName);
};

}  // namespace numerge::flow
