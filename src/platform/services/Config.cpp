/*
 * Keeps settings as strings in one map behind a mutex and converts them to the requested type on
 * each read. The typed getters go through Lookup; a missing key gives the default silently, and a
 * value that does not convert gives it with a warning. Set checks neither the key nor the value,
 * so a bad value shows up only when it is read.
 */
#include "platform/services/Config.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>

#include "platform/services/Log.h"
#include "platform/services/NumberText.h"

namespace numerge::platform {

namespace {

struct ConfigState {
    std::mutex mutex;
    std::map<std::string, std::string> values;
};

ConfigState& State() {
    // Never deleted, so settings can still be read while other static objects are destroyed at
    // exit.
    static ConfigState* state = new ConfigState;
    return *state;
}

// Returns a copy, as another thread may change the map once the lock is released. The lock is also
// free again before a getter logs a warning; std::mutex cannot be locked twice by one thread.
std::optional<std::string> Lookup(const std::string& key) {
    ConfigState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    return it->second;
}

// Values may be secrets (cipher keys), so only the key is named.
void WarnBad(const std::string& key, const char* kind) {
    Log::Warning("Config '" + key + "' is not " + kind + "; using the default.");
}

}  // namespace

std::string Config::GetString(const std::string& key, const std::string& defaultValue) {
    auto v = Lookup(key);
    return v ? *v : defaultValue;
}

int Config::GetInt(const std::string& key, int defaultValue) {
    auto v = Lookup(key);
    if (!v) return defaultValue;
    int out = 0;
    if (!ParseNumber(*v, out)) {
        // Logged on each read of a bad value, not just the first.
        WarnBad(key, "an integer");
        return defaultValue;
    }
    return out;
}

double Config::GetDouble(const std::string& key, double defaultValue) {
    auto v = Lookup(key);
    if (!v) return defaultValue;
    double out = 0;
    if (!ParseNumber(*v, out)) {
        WarnBad(key, "a number");
        return defaultValue;
    }
    return out;
}

bool Config::GetBool(const std::string& key, bool defaultValue) {
    auto v = Lookup(key);
    if (!v) return defaultValue;
    std::string s = *v;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    // The whole string has to match: "Yes" is true, while "2" or "true" with a space after it
    // gives the warning and the default.
    if (s == "1" || s == "true" || s == "yes" || s == "on") return true;
    if (s == "0" || s == "false" || s == "no" || s == "off") return false;
    WarnBad(key, "a boolean");
    return defaultValue;
}

void Config::Set(const std::string& key, const std::string& value) {
    ConfigState& s = State();
    std::lock_guard lock(s.mutex);
    s.values[key] = value;
}

std::map<std::string, std::string> Config::All() {
    ConfigState& s = State();
    std::lock_guard lock(s.mutex);
    // A copy taken under the lock, so later changes do not show in it.
    return s.values;
}

bool Config::Has(const std::string& key) {
    // Tells only that a value is stored; a typed getter may still fall back to its default.
    return Lookup(key).has_value();
}

// Compares whole names with case, so "Palette" is unknown. Set does not consult this list; a
// caller that wants unknown names caught has to ask.
bool Config::IsKnownKey(const std::string& key) {
    // Every setting some part of the game reads; a new one is added here.
    static const char* const kKnown[] = {
        "ads.mode",
        "ads.error",
        "ads.load_delay",
        "ads.show_delay",
        "ads.video_seconds",
        "ads.auto_close",
        "ads.interstitial_seconds",
        "ads.banner_seconds",
        "ads.loading_timeout",
        "ads.reward.code_id",
        "ads.reward.width",
        "ads.reward.height",
        "ads.reward.name",
        "ads.reward.amount",
        "ads.reward.user_id",
        "ads.reward.media_extra",
        "ads.banner.code_id",
        "ads.banner.width",
        "ads.banner.height",
        "ads.interstitial.code_id",
        "ads.interstitial.width",
        "ads.interstitial.height",
        "des.key",
        "xxtea.key",
        "time.server_host",
        "time.web_host",
        "time.timeout_ms",
        "time.ca_file",
        "palette",
        "daily",
    };
    for (const char* k : kKnown)
        if (key == k) return true;
    return false;
}

void Config::Clear() {
    ConfigState& s = State();
    std::lock_guard lock(s.mutex);
    s.values.clear();
}

}  // namespace numerge::platform
