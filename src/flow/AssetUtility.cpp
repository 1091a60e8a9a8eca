/*
 * Builds asset paths by plain string joining; nothing here checks that the asset exists. The short
 * dictionary overload finds the current language and passes its name to the long one, so both
 * share one layout.
 */
#include "flow/AssetUtility.h"

#include "flow/MyGameEntry.h"
#include "persistence/GamePath.h"

namespace numerge::flow {

std::string AssetUtility::GetDictionaryAsset(const std::string& assetName, bool fromBytes) {
    // With no localization component the path falls back to the English dictionary.
    platform::Language language =
        MyGameEntry::Localization ? MyGameEntry::Localization->GetLanguage() : platform::Language::English;
    return GetDictionaryAsset(std::string(platform::LanguageName(language)), assetName, fromBytes);
}

std::string AssetUtility::GetDictionaryAsset(const std::string& languageName, const std::string& assetName,
                                             bool fromBytes) {
    // No slash is added after LocalizationPath(), so it must end with one: "French" and "Menu"
    // give that path plus "French/Dictionaries/Menu.json".
    return persistence::GamePath::Instance().LocalizationPath() + languageName + "/Dictionaries/" +
           assetName + "." + (fromBytes ? "bytes" : "json");
}

std::string AssetUtility::GetDataTableAsset(const std::string& assetName, bool fromBytes) {
    return persistence::GamePath::Instance().DataTables() + assetName + "." + (fromBytes ? "bytes" : "txt");
}

std::string AssetUtility::GetSceneAsset(const std::string& assetName) {
    return "Assets/Pellago/Scenes/" + assetName + platform::SceneComponent::kSceneExtension;
}

}  // namespace numerge::flow
