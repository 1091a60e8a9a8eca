// The preference file loader: the fuzz bytes are UserData/UserData.txt of a new process, which starts
// the store (UserDataPrefs::Init loads the file). A file it cannot read is kept aside byte for byte
// and nothing is loaded; a file it can read gives, for every entry with a key, the values of the last
// entry with that key. Either way the table survives a save and a reload exactly.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/GlobalDataJson.h"
#include "persistence/TextEncoding.h"
#include "persistence/UserData.h"
#include "persistence/UserDataPrefs.h"

namespace {

using namespace numerge;
using fuzz::Finding;
using persistence::UserDataPrefs;
using persistence::UserVariable;
namespace fs = std::filesystem;

bool SameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// The store holds exactly what the entry says, through its public reads.
void ExpectEntry(const UserVariable& v) {
    if (!UserDataPrefs::HasKey(v.Key)) Finding();
    if (UserDataPrefs::GetInt(v.Key, v.IntVar + 1) != v.IntVar) Finding();
    if (!SameFloat(UserDataPrefs::GetFloat(v.Key, 1.5f), v.FloatVar)) Finding();
    const std::string fallback = v.StrVar ? *v.StrVar + "~" : "fallback";
    if (UserDataPrefs::GetString(v.Key, fallback) != v.StrVar.value_or(fallback)) Finding();
}

// The table as the store writes it.
std::string SavedText() {
    UserDataPrefs::OnSave();
    return fuzz::ReadFile(UserDataPrefs::FilePath());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshProcess();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = UserDataPrefs::FilePath();
    fuzz::WriteFile(path, bytes);

    platform::LogCapture log;
    UserDataPrefs::Init();
    const bool kept = fs::exists(path + ".damaged-1");

    // What the file holds, read on its own: the last entry of each key wins.
    std::map<std::string, UserVariable> expected;
    bool readable = true;
    try {
        const auto record = persistence::UserData::FromJson(persistence::DecodeText(bytes));
        if (record && record->UserDataList)
            for (const UserVariable& v : *record->UserDataList)
                if (!v.Key.empty()) expected[v.Key] = v;
    } catch (const persistence::SaveFormatError&) {
        readable = false;
    }

    if (kept != !readable) Finding();
    if (kept) {
        if (fuzz::ReadFile(path + ".damaged-1") != bytes || fs::exists(path)) Finding();
        if (log.Count(platform::LogLevel::Error) != 1) Finding();
        expected.clear();
    } else if (log.Count(platform::LogLevel::Error) != 0) {
        Finding();
    }
    for (const auto& [key, v] : expected) ExpectEntry(v);

    // Saved and loaded again, the table is the same.
    const std::string saved = SavedText();
    const auto reread = persistence::UserData::FromJson(saved);
    if (!reread || !reread->UserDataList || reread->UserDataList->size() != expected.size()) Finding();
    UserDataPrefs::Init();
    for (const auto& [key, v] : expected) ExpectEntry(v);
    if (SavedText() != saved) Finding();
    return 0;
}
