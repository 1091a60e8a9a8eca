// The whole restore at start-up: a new process runs DataManagerPool::OnInit over a save file
// (<pref>/LocalFile/dataFile/GlobalMgr.txt) made from the fuzz bytes. First byte: 0 the rest is the
// file as it stands, 1 the rest is a JSON text that is written as the game writes a save (mark, then
// the hexadecimal DES cipher text), so the restore reaches the record reader with any JSON. Start-up always
// ends with a record; a save it cannot read is kept aside byte for byte under a new name (the record is then
// a new one), a save it can read stays as it was; and whatever record it has survives the next save and
// restart exactly. Anything else, or an exception leaving OnInit, is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/GlobalDataJson.h"
#include "core/GlobalMgr.h"
#include "persistence/DataManagerHelper.h"
#include "persistence/DataManagerPool.h"
#include "persistence/DesTool.h"

namespace {

using namespace numerge;
using fuzz::Finding;
namespace fs = std::filesystem;

core::GlobalMgr& Start() {
    core::RegisterGameRecord();
    persistence::DataManagerPool::Instance().OnInit();
    core::GlobalMgr* mgr = persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>();
    if (!mgr) Finding();
    return *mgr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshProcess();
    fuzz::Bytes in(data, size);
    const bool enciphered = in.Pick(2) == 1;
    const std::string rest = in.Rest();
    const std::string bytes = enciphered ? "\xEF\xBB\xBF" + persistence::DesTool::EncryptString(rest) : rest;
    const std::string path = persistence::DataManagerHelper::GetFilePath("GlobalMgr", true);
    fuzz::WriteFile(path, bytes);

    platform::LogCapture log;
    core::GlobalMgr& mgr = Start();
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        if (e.path().filename().string().rfind("GlobalMgr.txt.damaged-", 0) == 0) kept.push_back(e.path());

    if (!kept.empty()) {
        // Refused: kept aside once, byte for byte, and a new record in its place, with an error line.
        if (kept.size() != 1 || fuzz::ReadFile(kept[0].string()) != bytes) Finding();
        if (fs::exists(path)) Finding();
        if (mgr.Data() != core::GlobalData{}) Finding();
        if (log.Count(platform::LogLevel::Error) != 1) Finding();
    } else {
        // Taken: the file is left as it was, and nothing went wrong.
        if (fuzz::ReadFile(path) != bytes) Finding();
        if (log.Count(platform::LogLevel::Error) != 0) Finding();
    }

    // The record survives a save and a restart exactly.
    const std::string before = core::WriteGlobalDataJson(mgr.Data());
    persistence::DataManagerPool::Instance().SaveData();
    platform::ProcessReset::RunAll();
    platform::AppPaths::SetPreferencePath(fuzz::PreferenceFolder());
    core::GlobalMgr& restarted = Start();
    if (core::WriteGlobalDataJson(restarted.Data()) != before) Finding();
    if (log.Count(platform::LogLevel::Error) != (kept.empty() ? 0 : 1)) Finding();
    return 0;
}
