#pragma once
// The settings module: a small persisted key/value store. Values are kept as text; Save() writes them
// all to "<preference path>/Settings.json" and the store reads that file back the first time it is
// used, both as platform::StoredFile keeps the game's files (a failed write keeps the old file and is
// reported once; a file that cannot be read is left as it is, one that is not JSON kept aside).
#include <map>
#include <string>

#include "platform/framework/GameFramework.h"
#include "platform/services/SafeFile.h"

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
    // Writes the store; false when the file was not written (reported once).
    bool Save();
    std::string FilePath() const;

private:
    void EnsureLoaded();
    bool m_loaded = false;
    std::map<std::string, std::string> m_values;
    StoredFile m_file{"the settings", 1u << 20};
};

}  // namespace numerge::platform
