#include "core/GlobalMgr.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/DailyPuzzle.h"
#include "core/GlobalDataJson.h"
#include "core/StoredRange.h"
#include "persistence/DamagedFile.h"
#include "persistence/DataManagerHelper.h"
#include "persistence/DataManagerPool.h"
#include "persistence/DesTool.h"
#include "persistence/FileManager.h"
#include "platform/services/Log.h"
#include "platform/services/SafeFile.h"

namespace numerge::core {

namespace fs = std::filesystem;
using persistence::DataManagerHelper;

std::string SaveFileIn(const std::string& dataDir) {
    return dataDir + "/LocalFile/dataFile/GlobalMgr.txt";
}

void CheckSaveKey(const std::string& dataDir) {
    if (!persistence::DesTool::CustomKey()) return;
    const std::string path = SaveFileIn(dataDir);
    std::string text;
    try {
        text = persistence::FileManager::Instance().ReadFileText(path, false);
    } catch (const std::exception&) {
        return;  // an unreadable save is the restore's to report; this check only reads
    }
    while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string_view::npos)
        text.pop_back();
    if (text.empty() || persistence::DesTool::Deciphers(text)) return;
    throw std::invalid_argument("the save " + path +
                                " does not decipher with the key of the setting des.key; the game does not "
                                "start with it and has changed nothing (give the key the save was made "
                                "under, or leave des.key unset for the game's own key)");
}

void RegisterGameRecord() {
    persistence::DataManagerPool::Register<GlobalMgr>(persistence::ModelRegister(true));
}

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

int GlobalMgr::HintsLeft() const {
    return SaturatedAdd(std::max(0, kHintsPerLevel - m_globalData.hintsUsed),
                        std::max(0, m_globalData.hintDaoJu));
}

bool GlobalMgr::SpendHint() {
    if (m_globalData.hintsUsed < kHintsPerLevel) {
        ++m_globalData.hintsUsed;
        return true;
    }
    if (m_globalData.hintDaoJu < 1) return false;
    --m_globalData.hintDaoJu;
    return true;
}

int GlobalMgr::DaoJuCount(int kind) const {
    return *DaoJuField(const_cast<GlobalData&>(m_globalData), kind);
}

void GlobalMgr::SetDaoJuCount(int kind, int value) {
    *DaoJuField(m_globalData, kind) = value;
}

namespace {

// Why an existing save cannot be restored before its text is even looked at; "" when it can be read.
std::string UnreadableReason(const std::string& path, const fs::file_status& st) {
    if (!fs::is_regular_file(st)) return "something other than a file stands in its place";
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return "its size cannot be read: " + ec.message();
    // Far beyond any real save: not worth reading into memory, let alone parsing.
    if (size > GlobalMgr::kMaxSaveFileBytes)
        return "it holds " + std::to_string(size) + " bytes, far more than any save";
    std::string why;
    const int fd = platform::OpenGameFile(path, O_RDONLY, why);
    if (fd < 0) return "it cannot be opened: " + why;
    ::close(fd);
    return "";
}

}  // namespace

void GlobalMgr::OnInit() {
    // Start-up must always end with a sound record, whatever the file holds.
    m_saveBlocked = false;
    try {
        const std::string path = DataManagerHelper::GetFilePath(DataKey(), AutoSyn);
        persistence::FileManager::RemoveStaleTemporaries(path);
        std::error_code ec;
        // A link in the save's place is not followed: it is kept aside like anything else that is
        // not a file.
        const fs::file_status st = fs::symlink_status(path, ec);
        const bool fileThere = !ec && fs::exists(st);
        if (fileThere) {
            if (const std::string why = UnreadableReason(path, st); !why.empty()) {
                KeepSaveFileAside(path, why);
                return;
            }
        }
        m_restoringFromFile = fileThere;
        UpdataData(true);
        m_restoringFromFile = false;
        // The puzzle of the day starts from a new record without the first game's guide.
        if (!fileThere && DailyDate()) m_globalData.isFirstGame = false;
    } catch (const std::exception& e) {
        m_restoringFromFile = false;
        m_globalData = GlobalData{};
        platform::Log::Error(std::string("Restoring the game record failed (") + e.what() +
                             "); the game starts from a new record");
    }
}

std::string GlobalMgr::SaveText() {
    if (m_saveBlocked)
        throw std::runtime_error(
            "the damaged save could not be kept aside, so it is not saved over; restart the game to try "
            "again");
    return persistence::DesTool::EncryptString(core::WriteGlobalDataJson(m_globalData));
}

void GlobalMgr::UpdateDataCallBack(const std::string& stored) {
    // Editors and copies may leave a line break after the hex text; it is no part of it.
    std::string_view str(stored);
    while (!str.empty() &&
           (str.back() == '\n' || str.back() == '\r' || str.back() == ' ' || str.back() == '\t'))
        str.remove_suffix(1);
    // An empty save (a mark at most) holds nothing to lose: the record stays as it is (a new one at
    // start-up).
    if (str.empty()) return;
    try {
        std::map<std::string, std::string> beyondType;
        auto record =
            core::ReadGlobalDataJson(persistence::DesTool::DecryptString(std::string(str)), &beyondType);
        if (record)
            for (const std::string& line : BringIntoRange(*record, beyondType)) platform::Log::Warning(line);
        m_globalData = record.value_or(GlobalData{});  // "null" stands for no record
    } catch (const std::exception& e) {
        if (m_restoringFromFile) {
            KeepSaveFileAside(DataManagerHelper::GetFilePath(DataKey(), AutoSyn), e.what());
            return;
        }
        // A text from elsewhere: the record in memory stays, and the text is not stored.
        m_textRefused = true;
        platform::Log::Error(std::string("A game record text could not be read (") + e.what() +
                             "); the record in memory is kept and the text is not stored");
    }
}

void GlobalMgr::KeepSaveFileAside(const std::string& path, const std::string& why) {
    m_globalData = GlobalData{};
    try {
        const std::string kept = persistence::KeepDamagedFile(path);
        platform::Log::Error("The save " + path + " could not be read (" + why +
                             "); the game starts from a new record and the damaged file is kept as " + kept);
    } catch (const std::exception& e) {
        // Saving over the file would lose it for good; the game plays on without saving instead.
        m_saveBlocked = true;
        platform::Log::Error("The save " + path + " could not be read (" + why + ") nor kept aside (" +
                             e.what() + "); the game starts from a new record and does not save over it");
    }
}

}  // namespace numerge::core
