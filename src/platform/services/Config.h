#pragma once
// Configuration values that are not game rules: cipher keys, ad-unit ids, hosts, the simulated ad
// network. Set from the command line (--set key=value) or by tests; read with a default. Secrets
// are never logged.
#include <map>
#include <string>

namespace numerge::platform {

class Config {
public:
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static int GetInt(const std::string& key, int defaultValue);
    static double GetDouble(const std::string& key, double defaultValue);
    static bool GetBool(const std::string& key, bool defaultValue);
    static void Set(const std::string& key, const std::string& value);
    static bool Has(const std::string& key);
    static void Clear();
    // Every value set, by key.
    static std::map<std::string, std::string> All();
    // Whether the game reads a setting of that name (the names --set may give).
    static bool IsKnownKey(const std::string& key);
};

}  // namespace numerge::platform
