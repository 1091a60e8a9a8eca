#pragma once
// Keyed text files of the data managers (<data folder>/<key>.txt) and byte files enciphered with
// XXTEA under the configured file key ("xxtea.key", default "Kqmarfil"; never logged).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace numerge::persistence {

class DataManagerHelper {
public:
    // PellagoDataPath (AutoSyn) or PellagoDataBasePath, then key + ".txt".
    static std::string GetFilePath(const std::string& DataKey, bool AutoSyn);

    // Keyed and path operations: they swallow every error. A failed write keeps the previous file
    // (writes are atomic), logs a warning naming the file and gives false; a failed read gives "".
    static bool SaveData(const std::string& DataKey, const std::string& str, bool AutoSyn);
    static std::string ReadData(const std::string& DataKey, bool AutoSyn);
    static void DeleteFile(const std::string& DataKey, bool AutoSyn);
    // No folder is named for it, so it clears nothing.
    static void DeleteUserDataDir();
    static bool SaveDataImp(const std::string& savePath, const std::string& str);
    static std::string ReadDataImp(const std::string& savePath);

    // Enciphering operations: file errors go to the caller.
    static void SaveFileByEncrypt(const std::string& path, const std::string& str, bool IgnoreEDITOR);
    static std::string ReadFilByEncrypt(const std::string& path);
    // Throws when the file does not exist; writes nothing then.
    static void EncryptFile(const std::string& filePath);
    static std::string DecryptString(const std::vector<uint8_t>& byteArray);

    static std::string FileKey();

    // Failed keyed writes of this process, and the reason of the last one (the file and the system's
    // words), so that a caller that must report a failed save can.
    static uint64_t FailedSaveCount();
    static std::string LastSaveFailure();
};

}  // namespace numerge::persistence
