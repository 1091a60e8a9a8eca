#pragma once
// The settings module: a small persisted key/value store. Values are kept as text; Save() writes them
// all to "<preference path>/Settings.json" (through a temporary file, so a failed write keeps the old
// file), and the store reads that file back the first time it is used.
#include <map>
#include <string>

#include "platform/framework/GameFramework.h"

namespace numerge::platform {

class SettingComponent : public FrameworkModule {
public:
    std::string_view ModuleName() const override { return "Setting"; }

    bool HasSetting(const std::string& name);
    bool RemoveSetting(const std::string& name);
    size_t Count();
    int GetInt(const std::string& name, int defaultValue = 0);
    void SetInt(const std::string& name, int value);
    bool GetBool(const std::string& name, bool defaultValue = false);
    void SetBool(const std::string& name, bool value);
    std::string GetString(const std::string& name, const std::string& defaultValue = {});
    void SetString(const std::string& name, const std::string& value);
    // Writes the store; false (with an error logged) when the file cannot be written.
    bool Save();
    std::string FilePath() const;

private:
    void EnsureLoaded();
    bool m_loaded = false;
    std::map<std::string, std::string> m_values;
};

}  // namespace numerge::platform
