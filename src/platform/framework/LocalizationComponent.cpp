/*
 * Keeps the dictionary of keys and texts and fills it from a string or a named asset. ReadData
 * fetches the asset's text and gives it to ParseData, which calls the installed helper; the helper
 * adds entries back through AddRawString, and ReadData fires the outcome as an event. Loading adds
 * to the strings already held, so remove the old ones before loading a dictionary that repeats
 * their keys.
 */
#include "platform/framework/LocalizationComponent.h"

#include <sstream>
#include <stdexcept>

#include "platform/framework/EventComponent.h"
#include "platform/services/Assets.h"

namespace numerge::platform {

// Stops at the first line it can't add; entries added before that line stay in the dictionary.
bool DefaultLocalizationHelper::ParseData(LocalizationComponent& localizationManager,
                                          const std::string& dictionaryString, void* userData) {
    (void)userData;
    std::istringstream in(dictionaryString);
    std::string line;
    while (std::getline(in, line)) {
        // getline cuts only at the newline, so a Windows line ending would otherwise leave '\r' in
        // the text and make a blank line look filled.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) return false;
        // Only the first tab separates; later ones stay in the text. A repeated key returns false,
        // while a line that starts with a tab has an empty key and makes AddRawString throw.
        if (!localizationManager.AddRawString(line.substr(0, tab), line.substr(tab + 1))) return false;
    }
    return true;
}

LocalizationComponent::LocalizationComponent()
    : m_language(Language::Unspecified),
      m_systemLanguage(DeviceLanguage()),
      m_helper(std::make_unique<DefaultLocalizationHelper>()) {
    m_language = m_systemLanguage;
}

LocalizationComponent::~LocalizationComponent() = default;

void LocalizationComponent::SetLocalizationHelper(std::unique_ptr<DefaultLocalizationHelper> helper) {
    // ParseData calls through m_helper unchecked, so null must not get in.
    if (!helper) throw std::invalid_argument("Localization helper is invalid.");
    m_helper = std::move(helper);
}

void LocalizationComponent::ReadData(const std::string& dictionaryAssetName, void* userData) {
    EventComponent* events = GameFramework::GetModule<EventComponent>();
    FrameworkEventArgs args;
    args.assetName = dictionaryAssetName;
    args.userData = userData;
    std::optional<std::string> text =
        dictionaryAssetName.empty() ? std::nullopt : Assets::ReadText(dictionaryAssetName);
    // An empty asset name skips the read and is reported like a missing asset.
    if (!text) {
        args.id = FrameworkEvent::LoadDictionaryFailure;
        args.errorMessage = "Can not load dictionary '" + dictionaryAssetName + "': the asset is missing.";
    } else if (!ParseData(*text, userData)) {
        args.id = FrameworkEvent::LoadDictionaryFailure;
        args.errorMessage =
            "Load dictionary failure in dictionary helper, asset name '" + dictionaryAssetName + "'.";
    } else {
        args.id = FrameworkEvent::LoadDictionarySuccess;
    }
    events->Fire(std::move(args));
}

bool LocalizationComponent::ParseData(const std::string& dictionaryString, void* userData) {
    try {
        return m_helper->ParseData(*this, dictionaryString, userData);
    } catch (const std::exception&) {
        return false;
    }
}

bool LocalizationComponent::AddRawString(const std::string& key, const std::string& value) {
    if (key.empty()) throw std::invalid_argument("Key is invalid.");
    // emplace leaves an existing entry untouched, so the first text for a key wins until the key
    // is removed.
    return m_dictionary.emplace(key, value).second;
}

bool LocalizationComponent::HasRawString(const std::string& key) const {
    return m_dictionary.count(key) != 0;
}

std::string LocalizationComponent::GetString(const std::string& key) const {
    auto it = m_dictionary.find(key);
    // A key stored with empty text is found and returns that empty text, not the prefix.
    if (it == m_dictionary.end()) return kNoKeyPrefix + key;
    return it->second;
}

bool LocalizationComponent::RemoveRawString(const std::string& key) {
    return m_dictionary.erase(key) != 0;
}

}  // namespace numerge::platform
