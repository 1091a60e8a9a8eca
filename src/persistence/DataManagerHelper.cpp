/*
 * Turns a manager's key into a file path and moves text or enciphered bytes through FileManager.
 * SaveData and ReadData resolve the path, then leave the file work to SaveDataImp and ReadDataImp,
 * which turn exceptions into false or "". Failed saves also pass through NoteFailedSave, which
 * keeps the count and the last reason for the whole process. The enciphering functions catch
 * nothing and share the key from FileKey.
 */
#include "persistence/DataManagerHelper.h"

#include <stdexcept>

#include "persistence/FileManager.h"
#include "persistence/GamePath.h"
#include "persistence/XXTEAHelper.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"
#include "platform/services/SafeFile.h"

namespace numerge::persistence {

namespace {

uint64_t g_failedSaves = 0;
std::string g_lastSaveFailure;

// The count only grows, so a caller can compare it around a save: 2 before and 3 after means that
// one save failed in between.
void NoteFailedSave(const std::string& what, const std::string& why) {
    ++g_failedSaves;
    g_lastSaveFailure = what + ": " + why;
    platform::ReportWriteFailure("Saving " + what + " failed, the previous save is kept: " + why);
}

}  // namespace

uint64_t DataManagerHelper::FailedSaveCount() {
    return g_failedSaves;
}

std::string DataManagerHelper::LastSaveFailure() {
    return g_lastSaveFailure;
}

std::string DataManagerHelper::FileKey() {
    return platform::Config::GetString("xxtea.key", "Kqmarfil");
}

std::string DataManagerHelper::GetFilePath(const std::string& DataKey, bool AutoSyn) {
    const GamePath& paths = GamePath::Instance();
    // Key "GlobalMgr" gives the folder path followed by "GlobalMgr.txt". No separator is added, so
    // the folder path has to end with one. The brackets are needed because + binds tighter than
    // the conditional.
    return (AutoSyn ? paths.PellagoDataPath() : paths.PellagoDataBasePath()) + DataKey + ".txt";
}

bool DataManagerHelper::SaveData(const std::string& DataKey, const std::string& str, bool AutoSyn) {
    std::string path;
    try {
        path = GetFilePath(DataKey, AutoSyn);
    } catch (const std::exception& e) {
        // The data folder could not be made, so there is no path to write to.
        NoteFailedSave(DataKey, e.what());
        return false;
    }
    // From here on a failure is noted under the full path; the one above has only the key to name.
    return SaveDataImp(path, str);
}

std::string DataManagerHelper::ReadData(const std::string& DataKey, bool AutoSyn) {
    try {
        return ReadDataImp(GetFilePath(DataKey, AutoSyn));
    } catch (const std::exception&) {
        // A missing, an unreadable and a truly empty file all look the same to the caller.
        return "";
    }
}

void DataManagerHelper::DeleteFile(const std::string& DataKey, bool AutoSyn) {
    try {
        // The path is resolved inside the try because GetFilePath can throw as well.
        FileManager::Instance().DelFile(GetFilePath(DataKey, AutoSyn));
    } catch (const std::exception&) {
    }
}

void DataManagerHelper::DeleteUserDataDir() {
    FileManager::Instance().DeletDir("");
}

bool DataManagerHelper::SaveDataImp(const std::string& savePath, const std::string& str) {
    try {
        FileManager::Instance().SaveFile(savePath, str, false);
        return true;
    } catch (const std::exception& e) {
        // A failed save must not pass unnoticed; the atomic write has kept the previous file.
        NoteFailedSave(savePath, e.what());
        return false;
    }
}

std::string DataManagerHelper::ReadDataImp(const std::string& savePath) {
    try {
        return FileManager::Instance().ReadFileText(savePath, false);
    } catch (const std::exception&) {
        return "";
    }
}

void DataManagerHelper::SaveFileByEncrypt(const std::string& path, const std::string& str,
                                          bool IgnoreEDITOR) {
    FileManager& files = FileManager::Instance();
    // Without the flag the text goes to SaveFile as it is; only with it is the text enciphered
    // here.
    if (!IgnoreEDITOR) {
        files.SaveFile(path, str, false);
        return;
    }
    const std::vector<uint8_t> plain(str.begin(), str.end());
    files.SaveBytes(path, XXTEAHelper::Encrypt(plain, FileKey()));
}

std::string DataManagerHelper::ReadFilByEncrypt(const std::string& path) {
    return FileManager::Instance().ReadFileText(path, false);
}

void DataManagerHelper::EncryptFile(const std::string& filePath) {
    FileManager& files = FileManager::Instance();
    const auto bytes = files.ReadFileBytes(filePath);
    if (!bytes) throw std::runtime_error("EncryptFile: no file " + filePath);
    // The result replaces the file it was read from, so a second call would encipher the
    // enciphered bytes again.
    files.SaveBytes(filePath, XXTEAHelper::Encrypt(*bytes, FileKey()));
}

std::string DataManagerHelper::DecryptString(const std::vector<uint8_t>& byteArray) {
    // The key must be the one the bytes were enciphered with, so changing the configured key makes
    // older files unreadable here.
    const auto plain = XXTEAHelper::Decrypt(byteArray, FileKey());
    return std::string(plain.begin(), plain.end());
}

}  // namespace numerge::persistence
