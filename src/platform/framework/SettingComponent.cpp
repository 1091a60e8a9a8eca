/*
 * Keeps settings as text in a map that is filled from a JSON file on first use. Each reader and
 * writer calls EnsureLoaded first, directly or through SetString, so callers need no separate load
 * step. The integer and boolean setters turn their value into text and the getters parse it back,
 * falling back to the caller's default. Changes stay in memory until Save writes the whole map.
 */
#include "platform/framework/SettingComponent.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace numerge::platform {

std::string SettingComponent::FilePath() const {
    return AppPaths::ConfigPath() + "/Settings.json";
}

void SettingComponent::EnsureLoaded() {
    if (m_loaded) return;
    // Set before reading, so a missing or unusable file is tried only once; the map then stays
    // empty and getters return their defaults.
    m_loaded = true;
    const std::string path = FilePath();
    const std::optional<std::string> text = m_file.Load(path);
    if (!text) return;
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // takes the same branch as a valid array.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        // Kept beside it under a free name, so the next save cannot overwrite what the player had.
        m_file.KeepAside(path, "is not a JSON object", "the default settings are used");
        return;
    }
    // Values that are not strings are skipped: {"a":"1","b":2} loads only a, and the next Save
    // writes the file without b.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.value().is_string()) m_values[it.key()] = it.value().get<std::string>();
}

bool SettingComponent::HasSetting(const std::string& name) {
    EnsureLoaded();
    return m_values.count(name) != 0;
}

bool SettingComponent::RemoveSetting(const std::string& name) {
    EnsureLoaded();
    return m_values.erase(name) != 0;
}

size_t SettingComponent::Count() {
    EnsureLoaded();
    return m_values.size();
}

int SettingComponent::GetInt(const std::string& name, int defaultValue) {
    EnsureLoaded();
    auto it = m_values.find(name);
    if (it == m_values.end()) return defaultValue;
    try {
        size_t used = 0;
        int v = std::stoi(it->second, &used);
        // The whole text must be a number: "12abc" parses as 12 with used at 2 of 5 characters, so
        // the default is returned. Empty or out-of-range text throws and ends the same way.
        return used == it->second.size() ? v : defaultValue;
    } catch (const std::exception&) {
        return defaultValue;
    }
}

void SettingComponent::SetInt(const std::string& name, int value) {
    SetString(name, std::to_string(value));
}

bool SettingComponent::GetBool(const std::string& name, bool defaultValue) {
    EnsureLoaded();
    auto it = m_values.find(name);
    if (it == m_values.end()) return defaultValue;
    if (it->second == "true") return true;
    if (it->second == "false") return false;
    return defaultValue;
}

void SettingComponent::SetBool(const std::string& name, bool value) {
    SetString(name, value ? "true" : "false");
}

std::string SettingComponent::GetString(const std::string& name, const std::string& defaultValue) {
    EnsureLoaded();
    auto it = m_values.find(name);
    return it == m_values.end() ? defaultValue : it->second;
}

void SettingComponent::SetString(const std::string& name, const std::string& value) {
    EnsureLoaded();
    m_values[name] = value;
}

bool SettingComponent::Save() {
    // Without this, saving before any other use would replace the stored settings with an empty
    // object.
    EnsureLoaded();
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : m_values) doc[k] = v;
    const std::string path = FilePath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return m_file.Save(path, doc.dump());
}

}  // namespace numerge::platform
