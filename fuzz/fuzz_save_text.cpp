// The game record's saved text as the data manager takes it back (GlobalMgr::UpdateDataCallBack).
// The first byte picks the path: 0 hands the rest over as it stands (the hexadecimal cipher text of a
// save), 1 enciphers the rest first so that the record reader sees any JSON at all, 2 does the same
// through the server path (ServerUpdateData, which also stores an accepted text). The manager either
// takes a record whose own saved text reads back as itself (the text's record, brought into the range
// the game can make), or refuses with an error line and keeps the record it had (and stores nothing);
// an exception escaping or any other outcome is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "core/GlobalDataJson.h"
#include "core/GlobalMgr.h"
#include "core/StoredRange.h"
#include "persistence/DataManagerHelper.h"
#include "persistence/DesTool.h"

namespace {

using namespace numerge;
using fuzz::Finding;

core::GlobalData Marker() {
    core::GlobalData d;
    d.score = 31337;
    d.level = 4;
    d.isFirstGame = false;
    d.numberSolider = core::Queue{1, 2, 3, 0, 0};
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshProcess();
    fuzz::Bytes in(data, size);
    const int mode = in.Pick(3);
    const std::string rest = in.Rest();
    const std::string text = mode == 0 ? rest : persistence::DesTool::EncryptString(rest);

    core::GlobalMgr mgr;
    mgr.Data() = Marker();
    const std::string path = persistence::DataManagerHelper::GetFilePath(mgr.DataKey(), mgr.AutoSyn);
    platform::LogCapture log;
    if (mode == 2)
        mgr.ServerUpdateData(text);
    else
        mgr.UpdateDataCallBack(text);
    const bool refused = log.Count(platform::LogLevel::Error) > 0;
    const bool stored = std::filesystem::exists(path);

    if (text.empty() || refused) {
        // Refused (or nothing to take): the record in memory stays, and nothing is stored.
        if (mgr.Data() != Marker()) Finding();
        if (stored) Finding();
        return 0;
    }
    // Taken: the record's own saved text reads back as the same record.
    const std::string json = core::WriteGlobalDataJson(mgr.Data());
    const auto again = core::ReadGlobalDataJson(json);
    if (!again || core::WriteGlobalDataJson(*again) != json) Finding();
    if (mode != 0) {
        // The text read directly, and brought into range as the manager brings what it reads.
        auto direct = core::ReadGlobalDataJson(rest);
        if (direct) (void)core::BringIntoRange(*direct);
        if (core::WriteGlobalDataJson(direct.value_or(core::GlobalData{})) != json) Finding();
    }
    if (mode == 2 &&
        (!stored || persistence::DataManagerHelper::ReadData(mgr.DataKey(), mgr.AutoSyn) != text))
        Finding();
    if (mode != 2 && stored) Finding();
    return 0;
}
