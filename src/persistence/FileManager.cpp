/*
 * Reads, writes, moves and deletes the files and folders of the store. Saves of a whole file first
 * make sure the folder exists, then encode the content, compare it with what the file holds, and
 * write only if it differs. Reads check for the file first, so a missing one gives an empty result
 * while one that cannot be read throws. Encrypted and game data calls are handed on to
 * DataManagerHelper. The object has no state; what its methods share is the file system, which can
 * change between a check and the step after it.
 */
#include "persistence/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "persistence/DataManagerHelper.h"
#include "platform/services/Log.h"
#include "platform/services/SafeFile.h"

namespace numerge::persistence {

namespace fs = std::filesystem;

namespace {

// The files of the game's folders are never larger; nothing else is read through the store.
constexpr size_t kMaxFileBytes = 64u << 20;

// Turns every outcome other than a completed read into an exception, so callers never mistake a
// refused or oversized file for an empty one. The error code is EIO whatever the cause; the detail
// is in the text.
std::vector<uint8_t> ReadAll(const std::string& path) {
    // Never a FIFO, a device or a link in the file's place.
    platform::GameFileRead read = platform::ReadGameFile(path, kMaxFileBytes);
    if (read.status != platform::GameFileRead::Status::Read)
        throw std::system_error(EIO, std::generic_category(),
                                "cannot read " + path + (read.why.empty() ? "" : ": " + read.why));
    return std::vector<uint8_t>(read.bytes.begin(), read.bytes.end());
}

// Links are followed, and anything that exists and is not a folder counts, even a FIFO, which
// ReadAll then refuses. If the status cannot be found out, the answer is false and the path is
// treated as missing.
bool FileThere(const std::string& path) {
    std::error_code ec;
    const auto st = fs::status(path, ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

// True when the file at `path` holds exactly these bytes (a read of a small file, no write).
bool HoldsAlready(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string why;
    const int fd = platform::OpenGameFile(path, O_RDONLY, why);
    if (fd < 0) return false;
    struct stat st {};
    // Comparing kind and size first spares reading a file that cannot match.
    bool same =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == bytes.size();
    // One byte more than expected, so that a file which grew after fstat is noticed: for 100 bytes
    // the buffer takes 101, and a count of 101 means it no longer matches. It also keeps the room
    // left for read above zero throughout the loop.
    std::vector<uint8_t> held(same ? bytes.size() + 1 : 0);
    size_t got = 0;
    while (same) {
        const ssize_t n = ::read(fd, held.data() + got, held.size() - got);
        // A signal can interrupt the read before any byte arrives; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        // End of file and a read error both stop here. If bytes are lacking, the count compared at
        // the end makes the result false.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
        if (got > bytes.size()) same = false;  // grew meanwhile
    }
    ::close(fd);
    return same && got == bytes.size() && std::equal(bytes.begin(), bytes.end(), held.begin());
}

// The saves come every few seconds with mostly the same content: a file that already holds the
// bytes is left as it is (no write, no flushes to the disk).
void WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A file that is missing or cannot be opened counts as different, so the write goes ahead and
    // reports any real trouble itself. A skipped write also leaves the modification time alone.
    if (HoldsAlready(path, bytes)) return;
    FileManager::WriteFileAtomic(path, bytes.data(), bytes.size());
}

}  // namespace

FileManager& FileManager::Instance() {
    // Holds no state, so there is nothing for a simulated restart to reset.
    static FileManager instance;
    return instance;
}

// Does not create the folder, so the saving methods call CheckFileSavePath before they get here.
void FileManager::WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    platform::WriteFileAtomic(path, data, size);
}

void FileManager::RemoveStaleTemporaries(const std::string& path) {
    platform::RemoveStaleTemporaries(path);
}

void FileManager::SaveFile(const std::string& path, const std::string& content, bool needUtf8) {
    SaveFileByCode(path, content, needUtf8 ? TextEncoding::Utf8NoBom : TextEncoding::Utf8);
}

bool FileManager::HoldsText(const std::string& path, const std::string& content, bool needUtf8) {
    // Picks the encoding by the same expression as SaveFile; the two have to change together, or
    // the answer no longer tells what SaveFile would do.
    return HoldsAlready(path, EncodeText(content, needUtf8 ? TextEncoding::Utf8NoBom : TextEncoding::Utf8));
}

void FileManager::SaveFileByCode(const std::string& path, const std::string& content, TextEncoding code) {
    CheckFileSavePath(path);
    WriteWhole(path, EncodeText(content, code));
}

// Adds to the file in place through a stream, without the comparison and the temporary file that
// the whole-file saves use.
void FileManager::SaveLine(const std::string& path, const std::string& content) {
    CheckFileSavePath(path);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    // The stream need not set errno, and a system_error with code 0 would read as success, so EIO
    // stands in.
    if (!out) throw std::system_error(errno ? errno : EIO, std::generic_category(), "cannot open " + path);
    out << content << '\n';
    // Buffered text may reach the file only on closing, so the state is tested after close, where
    // a full disk would show.
    out.close();
    if (!out) throw std::system_error(EIO, std::generic_category(), "cannot write " + path);
}

void FileManager::SaveAllLines(const std::string& path, const std::vector<std::string>& lines) {
    CheckFileSavePath(path);
    std::string text;
    // The last line gets its end too, so an empty list gives an empty file and ReadAllLines
    // returns the same list, provided no line contains a break itself.
    for (const auto& line : lines) text += line + "\n";
    WriteWhole(path, EncodeText(text, TextEncoding::Utf8NoBom));
}

void FileManager::SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    CheckFileSavePath(path);
    WriteWhole(path, bytes);
}

// Path and text go to DataManagerHelper unchanged; no folder is prepared here.
void FileManager::SaveGameData(const std::string& savePath, const std::string& str) {
    DataManagerHelper::SaveDataImp(savePath, str);
}

void FileManager::SaveFileByEncrypt(const std::string& path, const std::string& str, bool IgnoreEDITOR) {
    DataManagerHelper::SaveFileByEncrypt(path, str, IgnoreEDITOR);
}

void FileManager::EncryptFile(const std::string& filePath) {
    DataManagerHelper::EncryptFile(filePath);
}

std::string FileManager::ReadFileText(const std::string& path, bool isUTF8) {
    (void)isUTF8;  // the default encoding is UTF-8 too; a mark decides either way
    // A missing file and an empty one look the same to the caller; ReadFileBytes tells them apart.
    if (!FileThere(path)) return "";
    const auto bytes = ReadAll(path);
    return DecodeText(bytes.data(), bytes.size());
}

std::optional<std::vector<uint8_t>> FileManager::ReadFileBytes(const std::string& path) {
    if (!FileThere(path)) return std::nullopt;
    return ReadAll(path);
}

// Accepts the line ends \n, \r\n and a lone \r, even mixed in one file. "a\r\nb\n\nc" gives a, b,
// an empty line and c.
std::optional<std::vector<std::string>> FileManager::ReadAllLines(const std::string& path) {
    if (!FileThere(path)) return std::nullopt;
    const auto bytes = ReadAll(path);
    const std::string text = DecodeText(bytes.data(), bytes.size());
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            // A moved-from string is valid but its content is unspecified, so it is emptied before
            // the next line is collected.
            line.clear();
            // Skips the \n of a \r\n pair, which would otherwise add an empty line after each
            // line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line.push_back(c);
        }
    }
    // Keeps a last line without an end. A text that ends in a break adds nothing here, so "a\n" is
    // one line, not two.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string FileManager::ReadFilByEncrypt(const std::string& path) {
    return DataManagerHelper::ReadFilByEncrypt(path);
}

std::string FileManager::ReadGameData(const std::string& savePath) {
    return DataManagerHelper::ReadDataImp(savePath);
}

std::string FileManager::DecryptString(const std::vector<uint8_t>& byteArray) {
    return DataManagerHelper::DecryptString(byteArray);
}

int64_t FileManager::GetFileSize(const std::string& path) {
    if (!FileThere(path)) return 0;
    // This form of file_size throws, so a file that vanishes after the check gives an exception
    // and not 0.
    return static_cast<int64_t>(fs::file_size(path));
}

bool FileManager::IsFileExists(const std::string& path) {
    return FileThere(path);
}

bool FileManager::IsDirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Creates the path itself as a folder, where CheckFileSavePath creates the one above it. A plain
// file in its place is not removed.
void FileManager::CheckDirection(const std::string& path) {
    if (!IsDirectoryExists(path)) fs::create_directories(path);
}

void FileManager::CheckFileSavePath(const std::string& path) {
    auto cut = path.find_last_of('/');
    if (cut == std::string::npos) cut = path.find_last_of('\\');
    // A bare name such as "c.txt" has no folder to create, and a cut at 0, as in "/c.txt", means
    // the root. For "a/b/c.txt" the folder is "a/b".
    if (cut == std::string::npos || cut == 0) return;
    const std::string folder = path.substr(0, cut);
    // Only the innermost folder name is freed this way; a plain file higher up the path is left
    // and makes the creation fail.
    if (FileThere(folder)) fs::remove(folder);
    if (!IsDirectoryExists(folder)) fs::create_directories(folder);
}

// A missing file is no error, and a folder is left alone because FileThere is false for it.
void FileManager::DelFile(const std::string& path) {
    if (FileThere(path)) fs::remove(path);
}

void FileManager::DeleteFile(const std::string& path) {
    DelFile(path);
}

void FileManager::DelFolder(const std::string& path) {
    if (IsDirectoryExists(path)) fs::remove_all(path);
}

// Deletes the plain entries first, then descends into the subfolders, and removes the folder
// itself last, since fs::remove takes only an empty one. Unlike DeletDir, it throws when something
// cannot be deleted.
void FileManager::DelDir(const std::string& target_dir) {
    if (!IsDirectoryExists(target_dir)) return;
    for (const auto& entry : fs::directory_iterator(target_dir)) {
        // is_directory follows links, so without the link test a link to a folder would be entered
        // in the second pass and the contents of its target deleted. As written, the link itself
        // is removed here.
        if (entry.is_directory() && !entry.is_symlink()) continue;
        // Give read-only files write permission back before they go.
        std::error_code ignored;
        // Failure to change the permission is ignored, because the removal that follows decides.
        // nofollow keeps the change away from the target of a link.
        fs::permissions(entry.path(), fs::perms::owner_write,
                        fs::perm_options::add | fs::perm_options::nofollow, ignored);
        fs::remove(entry.path());
    }
    for (const auto& entry : fs::directory_iterator(target_dir)) {
        if (entry.is_directory() && !entry.is_symlink()) DelDir(entry.path().string());
    }
    fs::remove(target_dir);
}

void FileManager::DeletDir(const std::string& srcPath) {
    try {
        if (!IsDirectoryExists(srcPath)) return;
        for (const auto& entry : fs::directory_iterator(srcPath)) {
            std::error_code ec;
            // The error code keeps one entry that cannot be deleted from ending the loop, so the
            // rest still go. The outer catch is for errors of walking the folder.
            fs::remove_all(entry.path(), ec);
        }
    } catch (const std::exception&) {
        // Left as it is: whatever could not be deleted stays.
    }
}

bool FileManager::RemoveEmptyDirectory(const std::string& directoryName) {
    try {
        if (directoryName.empty()) throw std::invalid_argument("Directory name is invalid.");
        if (!IsDirectoryExists(directoryName)) return false;
        // Subfolders are collected before any is removed, so the folder does not change while it
        // is being walked. A link counts as a file, even one to a folder, and keeps its folder in
        // place.
        std::vector<fs::path> subfolders;
        bool holdsFile = false;
        for (const auto& entry : fs::directory_iterator(directoryName)) {
            if (entry.is_directory() && !entry.is_symlink())
                subfolders.push_back(entry.path());
            else
                holdsFile = true;
        }
        bool subfolderRemains = false;
        // Does not stop at the first subfolder that stays. If the folder holds a file and an empty
        // subfolder, the subfolder goes even though the result is false.
        for (const auto& sub : subfolders)
            if (!RemoveEmptyDirectory(sub.string())) subfolderRemains = true;
        if (subfolderRemains || holdsFile) return false;
        fs::remove(directoryName);
        return true;
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string("RemoveEmptyDirectory: ") + e.what());
        return false;
    }
}

void FileManager::CopyFile(const std::string& path, const std::string& tarPath) {
    // Tested before the target's folder is prepared, so a missing source changes nothing.
    if (!FileThere(path)) return;
    CheckFileSavePath(tarPath);
    fs::copy_file(path, tarPath, fs::copy_options::overwrite_existing);
}

void FileManager::MoveFolder(const std::string& orgPath, const std::string& tarPath) {
    if (!IsDirectoryExists(orgPath)) return;
    // Creating the whole target path and then removing its last level leaves the parents in place
    // and the name free for the rename. For "x/y", x stays and y is removed.
    if (!IsDirectoryExists(tarPath)) fs::create_directories(tarPath);
    fs::remove(tarPath);  // fails when the target folder is not empty
    fs::rename(orgPath, tarPath);
}

void FileManager::MoveFile(const std::string& orgPath, const std::string& tarPath) {
    if (!FileThere(orgPath)) return;
    if (FileThere(tarPath)) fs::remove(tarPath);
    // Taking the error as a code allows the one case that has a remedy to be told from the others,
    // which are thrown below.
    std::error_code ec;
    fs::rename(orgPath, tarPath, ec);
    // A rename cannot cross file systems, so the file is copied and the source removed afterwards.
    // If the copy throws, the source is still there.
    if (ec == std::errc::cross_device_link) {
        fs::copy_file(orgPath, tarPath, fs::copy_options::overwrite_existing);
        fs::remove(orgPath);
    } else if (ec) {
        throw fs::filesystem_error("cannot move file", orgPath, tarPath, ec);
    }
}

}  // namespace numerge::persistence
