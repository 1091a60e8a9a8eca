#pragma once
// File and folder operations of the store. Whole-file writes are atomic: the bytes go to a temporary
// file in the same folder, are flushed to disk, and the temporary file is renamed over the target, so
// an interrupted write (a crash, a full disk) leaves the previous file as it was.
// Errors of the platform (no access, a folder in the file's place, a full disk) are thrown as
// std::filesystem::filesystem_error / std::system_error unless an operation says otherwise.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "persistence/TextEncoding.h"

namespace numerge::persistence {

class FileManager {
public:
    static FileManager& Instance();

    // needUtf8 true: UTF-8 without a mark; false: the default encoding (UTF-8 with the mark EF BB BF).
    void SaveFile(const std::string& path, const std::string& content, bool needUtf8);
    // True when SaveFile with the same arguments would leave the file as it is (it holds these bytes).
    bool HoldsText(const std::string& path, const std::string& content, bool needUtf8);
    void SaveFileByCode(const std::string& path, const std::string& content, TextEncoding code);
    // Appends content and a line end (UTF-8 without mark).
    void SaveLine(const std::string& path, const std::string& content);
    void SaveAllLines(const std::string& path, const std::vector<std::string>& lines);
    void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);
    void SaveGameData(const std::string& savePath, const std::string& str);
    void SaveFileByEncrypt(const std::string& path, const std::string& str, bool IgnoreEDITOR);
    void EncryptFile(const std::string& filePath);

    // "" when the file does not exist; a leading UTF-8/16/32 mark is recognised either way.
    std::string ReadFileText(const std::string& path, bool isUTF8);
    std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path);
    std::optional<std::vector<std::string>> ReadAllLines(const std::string& path);
    std::string ReadFilByEncrypt(const std::string& path);
    std::string ReadGameData(const std::string& savePath);
    std::string DecryptString(const std::vector<uint8_t>& byteArray);

    int64_t GetFileSize(const std::string& path);  // 0 when it does not exist
    bool IsFileExists(const std::string& path);
    bool IsDirectoryExists(const std::string& path);
    void CheckDirection(const std::string& path);
    // The folder of a file path (before the last "/", else the last "\"): a plain file standing in its
    // place is deleted, then the folder is created with its parents if missing.
    void CheckFileSavePath(const std::string& path);
    void DelFile(const std::string& path);
    void DeleteFile(const std::string& path);
    void DelFolder(const std::string& path);
    void DelDir(const std::string& target_dir);
    // Empties the folder, keeping it; errors are swallowed.
    void DeletDir(const std::string& srcPath);
    // Removes the folder when it holds no file anywhere below; true when it was removed. Any failure
    // (an empty name: "Directory name is invalid.") is logged as a warning and gives false.
    bool RemoveEmptyDirectory(const std::string& directoryName);
    void CopyFile(const std::string& path, const std::string& tarPath);
    void MoveFolder(const std::string& orgPath, const std::string& tarPath);
    void MoveFile(const std::string& orgPath, const std::string& tarPath);

    // The atomic whole-file write beneath every Save*: temporary file beside the target, fsync,
    // rename over the target, fsync of the folder. The folder must exist. On failure the temporary
    // file is removed and the target is left untouched.
    static void WriteFileAtomic(const std::string& path, const void* data, size_t size);
    // Deletes temporary files of WriteFileAtomic for `path` left behind by an interrupted process
    // (never one whose writing process still runs).
    static void RemoveStaleTemporaries(const std::string& path);

private:
    FileManager() = default;
};

}  // namespace numerge::persistence
