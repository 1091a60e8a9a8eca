// Writes the seed corpora of the fuzz targets from files the game itself makes or ships: a save of a
// new and of a played record, a preference file, cipher texts under the game's keys, the dictionaries,
// numerge-cli scripts.
// Usage: make_fuzz_seeds <corpus folder>       (scripts/fuzz-seeds runs it on fuzz/corpus)
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "common/Records.h"
#include "core/GlobalDataJson.h"
#include "core/GlobalMgr.h"
#include "persistence/DataManagerHelper.h"
#include "persistence/DataManagerPool.h"
#include "persistence/DesTool.h"
#include "persistence/FileManager.h"
#include "persistence/UserDataPrefs.h"
#include "persistence/XXTEAHelper.h"
#include "platform/services/Assets.h"
#include "screens/JsonLocallizationHelper.h"

namespace {

using namespace numerge;
namespace fs = std::filesystem;

// main sets this before the first seed function runs, since Seed builds each path from it.
std::string g_out;

// Writes the bytes as given, so the caller must put any leading mode, key or length bytes that the
// target reads in front of the payload.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    fuzz::WriteFile(g_out + "/" + target + "/" + name, bytes);
}

using numerge::testing::PlayedRecord;

// The save file the game writes for a record.
std::string SaveFileOf(const core::GlobalData& record) {
    // SaveSeeds calls this twice in one process, so the state is reset before the pool is touched.
    // The record replaces the model's data only after OnInit and before SaveData, and the file is
    // read back last.
    fuzz::FreshProcess();
    auto& pool = persistence::DataManagerPool::Instance();
    core::RegisterGameRecord();
    pool.OnInit();
    pool.GetModel<core::GlobalMgr>()->Data() = record;
    pool.SaveData();
    return fuzz::ReadFile(persistence::DataManagerHelper::GetFilePath("GlobalMgr", true));
}

void SaveSeeds() {
    const std::string played = SaveFileOf(PlayedRecord());
    const std::string fresh = SaveFileOf(core::GlobalData{});
    const std::string playedJson = core::WriteGlobalDataJson(PlayedRecord());
    // The count constructor is needed here: a "\0" literal would convert to an empty string,
    // because conversion from a C string stops at the first zero byte, and the seed would lose its
    // leading byte.
    const std::string raw(1, '\0');
    Seed("restore", "played_record", raw + played);
    Seed("restore", "new_record", raw + fresh);
    Seed("restore", "json_played", "\x01" + playedJson);
    // The same save in UTF-16 with its mark, as another editor might leave it.
    fuzz::FreshProcess();
    const std::string utf16 = fuzz::PreferenceFolder() + "/utf16.txt";
    // substr(3) leaves out the first three bytes of the save file. It throws std::out_of_range
    // when the save is shorter than that, so an unwritten save stops the tool here.
    persistence::FileManager::Instance().SaveFileByCode(utf16, played.substr(3),
                                                        persistence::TextEncoding::Utf16LE);
    Seed("restore", "played_record_utf16", raw + fuzz::ReadFile(utf16));

    Seed("save_text", "cipher_played", std::string(1, '\0') + played.substr(3));
    Seed("save_text", "cipher_new", std::string(1, '\0') + fresh.substr(3));
    Seed("save_text", "json_played", "\x01" + playedJson);
    // A hex escape takes in as many hex digits as follow it. It ends after 01 here only because
    // 'n' is not one, so a payload starting with a to f or a digit needs a separate literal.
    Seed("save_text", "json_null", "\x01null");
    Seed("save_text", "server_json_played", "\x02" + playedJson);

    Seed("des", "played_record", std::string(1, '\0') + played.substr(3));
    Seed("des", "empty_text", std::string(1, '\0') + persistence::DesTool::EncryptString(""));
    // The key must be set before EncryptString, as this seed carries the same key text in front of
    // its cipher text. Clear then drops the setting, so the seeds made later run without it.
    platform::Config::Set("des.key", "Zq7!k9Lp");
    Seed("des", "other_key", "\x88Zq7!k9Lp" + persistence::DesTool::EncryptString("{\"score\":1}"));
    platform::Config::Clear();
}

void PrefsSeeds() {
    fuzz::FreshProcess();
    persistence::UserDataPrefs::Init();
    persistence::UserDataPrefs::SetInt("music", 1);
    persistence::UserDataPrefs::SetFloat("volume", 0.75f);
    persistence::UserDataPrefs::SetString("name", "Spieler \xE7\x8E\xA9\xE5\xAE\xB6");
    // Writes the key "name" a second time, now as an integer after the string, so the file is made
    // from four distinct keys but five calls.
    persistence::UserDataPrefs::SetInt("name", -7);
    persistence::UserDataPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    persistence::UserDataPrefs::OnSave();
    Seed("prefs", "four_entries", fuzz::ReadFile(persistence::UserDataPrefs::FilePath()));
    // The first file has to be read before this point, because the second OnSave writes to the
    // same path.
    persistence::UserDataPrefs::DeleteAll();
    persistence::UserDataPrefs::OnSave();
    Seed("prefs", "empty_list", fuzz::ReadFile(persistence::UserDataPrefs::FilePath()));
}

void XxteaSeeds() {
    const std::string key = persistence::DataManagerHelper::FileKey();
    const std::string text =
        "{\"UserDataList\":[{\"Key\":\"music\",\"StrVar\":null,\"IntVar\":1,\"FloatVar\":0.0}]}";
    const auto cipher =
        persistence::XXTEAHelper::Encrypt(persistence::XXTEAHelper::Bytes(text.begin(), text.end()), key);
    // The target reads the length with Pick(24), so a key of 24 or more bytes could not come back
    // whole from this one length byte.
    const std::string head = std::string(1, static_cast<char>(key.size())) + key;
    // The mode is appended as a char, since a "\0" literal would append nothing. Zero sends the
    // data to Decrypt, and one in the next seed asks for the round trip.
    Seed("xxtea", "file_key_cipher", head + '\0' + std::string(cipher.begin(), cipher.end()));
    Seed("xxtea", "file_key_plain", head + '\x01' + text);
    // The length stands in its own literal because a, b and c are hex digits and would join the
    // escape. Five data bytes are not a whole number of words: the target expects 4 * ((5 + 3) / 4
    // + 1) = 12 cipher bytes.
    Seed("xxtea", "short_key_five_bytes", std::string("\x03") + "abc" + '\x01' + "12345");
}

// The game's dictionaries as they ship, each under its own language; the English one also in the
// module's line form ("key<TAB>text").
void DictionarySeeds() {
    // The position in this list goes into each seed's first byte, so reordering the names changes
    // the seeds.
    const char* languages[] = {
        "English", "French", "German", "Japanese", "Korean", "ChineseSimplified", "ChineseTraditional"};
    for (int i = 0; i < 7; ++i) {
        const std::string name = languages[i];
        const auto text =
            platform::Assets::ReadText("Assets/Pellago/Localization/" + name + "/Dictionaries/Default.json");
        // main catches nothing, so a missing dictionary ends the tool instead of leaving a corpus
        // with a gap.
        if (!text) throw std::runtime_error("no dictionary for " + name);
        // The index sits above the lowest bit, which stays 0 for the JSON form: German, index 2,
        // gives byte 4. The English line form below sets that bit and gives 1.
        Seed("dictionary", name, std::string(1, static_cast<char>(i << 1)) + *text);
        if (i != 0) continue;
        std::string lines = "# English, as key<TAB>text lines\n";
        const auto blocks = screens::JsonLocallizationHelper::Deserialize(*text);
        for (const auto& block : blocks.value())
            for (const auto& [key, value] : block.dic) lines += key + "\t" + value + "\n";
        Seed("dictionary", name + "_lines", std::string(1, '\x01') + lines);
    }
}

// Scripts of numerge-cli: the first-game script of the screen tests, and a round of play with props,
// focus changes, a restart and the way back to the start screen.
void ScriptSeeds() {
    const std::string revive = fuzz::ReadFile(std::string(NUMERGE_SOURCE_ASSETS_DIR) +
                                              "/../tests/automation/scripts/first_game_revive.txt");
    // An empty script would still give a seed file, only one with nothing to run, so it counts as
    // an error.
    if (revive.empty()) throw std::runtime_error("no first-game script");
    Seed("script", "first_game_revive_fill", std::string(1, '\0') + revive);
    Seed("script", "first_game_revive_nofill", "\x01" + revive);
    const std::string tutorial =
        "press FirstClick\nadvance 1.1\npress SecondClick\nadvance 1.1\npress ThirdClick\nadvance 1.1\n"
        "press StartGame\nadvance 0.1\npress StartGame\nadvance 0.5\npress NextStep2\npress NextStep3\n"
        "press NextStep4\npress NextStep5\npress HideGuideMask\n";
    // Starts with the tutorial, so the taps and props come after its steps. The two state commands
    // give the target JSON lines to check, and quit ends its loop.
    Seed("script", "play_props",
         std::string(1, '\0') + tutorial +
             "tap 3 3\nadvance 2\ntap 0 6\nadvance 2\npress UseDaLuan\nadvance 2\npress UseKillRow\nadvance "
             "2\n"
             "press UseLastStep\nadvance 1\nfocus lost\nfocus gained\nsave\nstate\npress ClickRestart\n"
             "press OnSureClick\nadvance 2\npress BackMenuUI\nadvance 1\nstate\nquit\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Must come before the seed functions, which all write below this folder.
    g_out = argv[1];
    SaveSeeds();
    PrefsSeeds();
    XxteaSeeds();
    DictionarySeeds();
    ScriptSeeds();
    // Runs the resets while main is still active, before static objects are destroyed at exit.
    platform::ProcessReset::RunAll();
    return 0;
}
