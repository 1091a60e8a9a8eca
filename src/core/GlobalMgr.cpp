#include "core/GlobalMgr.h"

#include <filesystem>
#include <stdexcept>

#include "persistence/DamagedFile.h"
#include "persistence/DataManagerHelper.h"
#include "persistence/DesTool.h"
#include "persistence/FileManager.h"
#include "persistence/GlobalDataJson.h"
#include "platform/Log.h"

namespace numerge::core {

namespace fs = std::filesystem;
using persistence::DataManagerHelper;

GlobalMgr::GlobalMgr() {
    RefreshLocalData = true;
    AutoSyn = true;
}

void GlobalMgr::SetScore(int value) {
    m_globalData.score = value;
    if (m_globalData.topScore < value) m_globalData.topScore = value;
}

namespace {

int* DaoJuField(GlobalData& d, int kind) {
    switch (kind) {
        case 0:
            return &d.fillNumSoliderDaoJu;
        case 1:
            return &d.daluanDaoJu;
        case 2:
            return &d.killSomeNumDaoJu;
        case 3:
            return &d.addFiveDaoJu;
        case 4:
            return &d.killRowDaoJu;
        case 5:
            return &d.killColDaoJu;
        case 6:
            return &d.lastStepDaoJu;
        default:
            throw std::out_of_range("unknown prop kind " + std::to_string(kind));
    }
}

}  // namespace

int GlobalMgr::DaoJuCount(int kind) const {
    return *DaoJuField(const_cast<GlobalData&>(m_globalData), kind);
}

void GlobalMgr::SetDaoJuCount(int kind, int value) {
    *DaoJuField(m_globalData, kind) = value;
}

void GlobalMgr::OnInit() {
    // Start-up must always end with a sound record, whatever the file holds.
    try {
        const std::string path = DataManagerHelper::GetFilePath(DataKey(), AutoSyn);
        persistence::FileManager::RemoveStaleTemporaries(path);
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) {
            const auto size = fs::file_size(path, ec);
            if (!ec && size > kMaxSaveFileBytes) {
                // Far beyond any real save: not worth reading into memory, let alone parsing.
                KeepSaveFileAside(path,
                                  "it holds " + std::to_string(size) + " bytes, far more than any save");
                return;
            }
            if (!ec && size == 0) {
                KeepSaveFileAside(path, "it is empty");
                return;
            }
        }
        m_restoringFromFile = true;
        UpdataData(true);
        m_restoringFromFile = false;
    } catch (const std::exception& e) {
        m_restoringFromFile = false;
        m_globalData = GlobalData{};
        platform::Log::Error(std::string("Restoring the game record failed (") + e.what() +
                             "); the game starts from a new record");
    }
}

void GlobalMgr::OnSave() {
    SaveLocalData(persistence::DesTool::EncryptString(persistence::WriteGlobalDataJson(m_globalData)));
}

void GlobalMgr::UpdateDataCallBack(const std::string& str) {
    if (str.empty()) return;  // no stored text: the record stays as it is (a new one at start-up)
    try {
        const auto record = persistence::ReadGlobalDataJson(persistence::DesTool::DecryptString(str));
        m_globalData = record.value_or(GlobalData{});  // "null" stands for no record
    } catch (const std::exception& e) {
        const std::string path = DataManagerHelper::GetFilePath(DataKey(), AutoSyn);
        if (m_restoringFromFile) {
            KeepSaveFileAside(path, e.what());
            return;
        }
        // A text from elsewhere: keep it beside the save and go on with the record in memory.
        try {
            const std::string kept = persistence::KeepDamagedText(path, str);
            platform::Log::Error(std::string("A game record text could not be read (") + e.what() +
                                 "); the record in memory is kept and the text is kept as " + kept);
        } catch (const std::exception& keepError) {
            platform::Log::Error(std::string("A game record text could not be read (") + e.what() +
                                 ") nor kept aside (" + keepError.what() + "); the record in memory is kept");
        }
    }
}

void GlobalMgr::KeepSaveFileAside(const std::string& path, const std::string& why) {
    m_globalData = GlobalData{};
    try {
        const std::string kept = persistence::KeepDamagedFile(path);
        platform::Log::Error("The save " + path + " could not be read (" + why +
                             "); the game starts from a new record and the damaged file is kept as " + kept);
    } catch (const std::exception& e) {
        platform::Log::Error("The save " + path + " could not be read (" + why + ") nor kept aside (" +
                             e.what() + "); the game starts from a new record");
    }
}

}  // namespace numerge::core
