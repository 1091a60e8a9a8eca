#pragma once
// The localization module: the current language, the raw strings of the loaded dictionary, and the
// reading of dictionary assets through a configurable parser. Reading an asset reports its outcome
// with the event module's dictionary success or failure notification (asset name, user data).
#include <map>
#include <memory>
#include <string>

#include "platform/framework/GameFramework.h"
#include "platform/framework/Language.h"

namespace numerge::platform {

class LocalizationComponent;

// The dictionary parser. The default reads one entry a line, "key<TAB>text"; blank lines and lines
// starting with '#' are skipped. Games install their own (a JSON parser, for instance).
class DefaultLocalizationHelper {
public:
    virtual ~DefaultLocalizationHelper() = default;
    // Adds the dictionary's strings to the manager; false reports the load as failed.
    virtual bool ParseData(LocalizationComponent& localizationManager, const std::string& dictionaryString,
                           void* userData);
};

class LocalizationComponent : public FrameworkModule {
public:
    // The text shown for a key the dictionary lacks is this prefix followed by the key.
    static constexpr const char* kNoKeyPrefix = "<NoKey>";

    LocalizationComponent();
    ~LocalizationComponent() override;
    std::string_view ModuleName() const override { return "Localization"; }

    // The current language starts as the device's language.
    Language GetLanguage() const { return m_language; }
    void SetLanguage(Language language) { m_language = language; }
    Language SystemLanguage() const { return m_systemLanguage; }
    void SetSystemLanguage(Language language) { m_systemLanguage = language; }

    void SetLocalizationHelper(std::unique_ptr<DefaultLocalizationHelper> helper);
    DefaultLocalizationHelper* LocalizationHelper() const { return m_helper.get(); }

    // Reads a dictionary asset and parses it; the notification is delivered on the next frame.
    void ReadData(const std::string& dictionaryAssetName, void* userData = nullptr);
    // Parses a dictionary's text at once through the helper; an exception counts as failure.
    bool ParseData(const std::string& dictionaryString, void* userData = nullptr);

    // Adds a raw string. A key already present is refused (false); an empty key is an error
    // (std::invalid_argument).
    bool AddRawString(const std::string& key, const std::string& value);
    bool HasRawString(const std::string& key) const;
    // The text for a key, or "<NoKey>" followed by the key when the dictionary lacks it.
    std::string GetString(const std::string& key) const;
    bool RemoveRawString(const std::string& key);
    void RemoveAllRawStrings() { m_dictionary.clear(); }
    size_t DictionaryCount() const { return m_dictionary.size(); }

private:
    Language m_language;
    Language m_systemLanguage;
    std::unique_ptr<DefaultLocalizationHelper> m_helper;
    std::map<std::string, std::string> m_dictionary;
};

}  // namespace numerge::platform
