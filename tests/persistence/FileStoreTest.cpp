// The file store: keyed text files, text encodings, folder preparation, whole-file writes and the
// folder operations, plus the XXTEA-enciphered byte files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "persistence/DataManagerHelper.h"
#include "persistence/FileManager.h"
#include "persistence/GamePath.h"
#include "persistence/XXTEAHelper.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"

namespace numerge::persistence {
namespace {

namespace fs = std::filesystem;
using testing::Entries;
using testing::ReadRaw;
using testing::WriteRaw;

// Two ways into the store are exercised: static DataManagerHelper calls that turn a key into a
// file in the data folder, and FileManager calls that take an explicit path. Expectations go
// through ReadRaw, Entries and std::filesystem, so a fault shared by the store's writer and reader
// would still show.
class FileStoreTest : public testing::TempDataTest {
protected:
    FileManager& files = FileManager::Instance();
    // Pref() comes without a trailing slash, so one is added: P("w/f.txt") is <pref>/w/f.txt.
    // Root() and DataFolder() already end in a slash and are joined to a name directly.
    std::string P(const std::string& rel) const { return Pref() + "/" + rel; }
};

// U+FEFF in UTF-8. ReadRaw hands back the bytes as stored, so raw expectations add the mark, while
// those on ReadData and ReadFileText leave it out.
const std::string kBom = "\xEF\xBB\xBF";

TEST_F(FileStoreTest, KeyedTextIsWrittenWithTheMarkAndReadBackWithoutIt) {
    // The first access creates the folder tree and later ones do not repeat it. Taking it before
    // the removal means the folder that reappears was made by SaveData itself.
    GamePath::Instance();
    fs::remove_all(DataFolder());  // saving makes the folder again
    const std::string text = "0A1B进度";
    EXPECT_TRUE(DataManagerHelper::SaveData("GlobalMgr", text, true));
    EXPECT_EQ(ReadRaw(SavePath()), kBom + text);
    EXPECT_EQ(DataManagerHelper::ReadData("GlobalMgr", true), text);
    EXPECT_EQ(DataManagerHelper::ReadData("GlobalMgr", false), text);  // both folders are one
    EXPECT_EQ(DataManagerHelper::GetFilePath("GlobalMgr", false), SavePath());
    // Only the file itself is left in the folder: no temporary file stays behind.
    EXPECT_EQ(Entries(DataFolder()), std::vector<std::string>{"GlobalMgr.txt"});
    DataManagerHelper::DeleteFile("GlobalMgr", true);
    EXPECT_FALSE(fs::exists(SavePath()));
    DataManagerHelper::DeleteFile("GlobalMgr", true);  // nothing there: nothing happens
}

TEST_F(FileStoreTest, PlainFileWhereTheDataFolderBelongsIsReplacedByTheFolder) {
    GamePath::Instance();
    // The folder has to go first because a file cannot take the name of an existing folder. Root()
    // + "dataFile" is the path of DataFolder() without its slash.
    fs::remove_all(DataFolder());
    WriteRaw(Root() + "dataFile", "stray");
    EXPECT_TRUE(DataManagerHelper::SaveData("GlobalMgr", "t", true));
    EXPECT_TRUE(fs::is_directory(DataFolder()));
    EXPECT_EQ(DataManagerHelper::ReadData("GlobalMgr", true), "t");
}

TEST_F(FileStoreTest, MissingOrUnreadableKeyedFileReadsEmpty) {
    EXPECT_EQ(DataManagerHelper::ReadData("Nobody", true), "");
    // The key gets ".txt" appended, so this folder sits exactly where key "Folder" is looked up.
    // The read must end in an empty text and not in an exception.
    fs::create_directories(DataFolder() + "Folder.txt");  // a folder cannot be read as text
    EXPECT_EQ(DataManagerHelper::ReadData("Folder", true), "");
    EXPECT_EQ(files.ReadFileText(P("none.txt"), false), "");
}

TEST_F(FileStoreTest, EncodingsCarryTheirMarkAndAreRecognisedOnReading) {
    // One character for each UTF-8 length: Z takes 1 byte, ß 2, 水 3 and 🍌 4, together 10. In
    // UTF-16 the first three take 2 bytes each and 🍌 a surrogate pair of 4, again 10. In UTF-32
    // four characters take 16.
    const std::string text = "Zß水🍌";
    // The UTF-32 marks are built with an explicit length of 4, as a plain literal would end at its
    // first zero byte. The little-endian UTF-32 mark starts with FF FE, the whole UTF-16 one, so
    // the reader has to tell the longer mark from the shorter.
    const struct {
        TextEncoding code;
        std::string mark;
        // Encoded length without the mark. The file is mark plus body: 3 + 10 = 13 bytes for Utf8,
        // 4 + 16 = 20 for either UTF-32 form.
        size_t bodyBytes;
    } cases[] = {
        {TextEncoding::Utf8, kBom, 10},
        {TextEncoding::Utf8NoBom, "", 10},
        {TextEncoding::Utf16LE, "\xFF\xFE", 10},
        {TextEncoding::Utf16BE, "\xFE\xFF", 10},
        {TextEncoding::Utf32LE, std::string("\xFF\xFE\0\0", 4), 16},
        {TextEncoding::Utf32BE, std::string("\0\0\xFE\xFF", 4), 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        // Each round writes over the file of the round before, so a leftover of the previous
        // encoding would upset the size check.
        files.SaveFileByCode(P("enc.txt"), text, c.code);
        const std::string raw = ReadRaw(P("enc.txt"));
        EXPECT_EQ(raw.substr(0, c.mark.size()), c.mark);
        // For Utf8NoBom the expected mark is empty and the prefix comparison holds for any
        // content; it is this size that shows no mark was written.
        EXPECT_EQ(raw.size(), c.mark.size() + c.bodyBytes);
        EXPECT_EQ(files.ReadFileText(P("enc.txt"), false), text);
        // The flag makes no difference here: marked files and unmarked UTF-8 give the same text
        // with either value.
        EXPECT_EQ(files.ReadFileText(P("enc.txt"), true), text);
    }
    // UTF-16 big-endian body of "Z水": 00 5A 6C 34.
    files.SaveFileByCode(P("be.txt"), "Z水", TextEncoding::Utf16BE);
    // The length 6 is spelled out because a zero byte follows the mark; without it the expected
    // string would end after FE FF.
    EXPECT_EQ(ReadRaw(P("be.txt")), std::string("\xFE\xFF\x00\x5A\x6C\x34", 6));
    // The last argument of SaveFile leaves the mark out when true and writes it when false.
    files.SaveFile(P("plain.txt"), text, true);
    EXPECT_EQ(ReadRaw(P("plain.txt")), text);
    files.SaveFile(P("marked.txt"), text, false);
    EXPECT_EQ(ReadRaw(P("marked.txt")), kBom + text);
}

TEST_F(FileStoreTest, FolderOfAFilePathIsPrepared) {
    // Missing parents are created at every level, but the last part of the path is taken as a file
    // name and is not created.
    files.CheckFileSavePath(P("a/b/c/file.txt"));
    EXPECT_TRUE(fs::is_directory(P("a/b/c")));
    EXPECT_FALSE(fs::exists(P("a/b/c/file.txt")));
    WriteRaw(P("x"), "plain file");
    // A plain file named x stands where the folder is needed; it gives way to the folder, as in
    // the data folder's case.
    files.CheckFileSavePath(P("x/file.txt"));
    EXPECT_TRUE(fs::is_directory(P("x")));

    // Without "/" the folder ends at the last "\"; without either there is nothing to prepare.
    const fs::path cwd = fs::current_path();
    // The next two paths are relative, so the working folder is moved into the temporary tree. It
    // belongs to the whole process and is put back before the checks, so that later tests do not
    // inherit it.
    fs::current_path(Pref());
    files.CheckFileSavePath("win\\file.txt");
    files.CheckFileSavePath("bare.txt");
    const auto entries = Entries(Pref());
    fs::current_path(cwd);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "win"), entries.end());
    EXPECT_EQ(std::find(entries.begin(), entries.end(), "bare.txt"), entries.end());
}

TEST_F(FileStoreTest, LinesBytesSizesAndExistence) {
    files.SaveLine(P("log/l.txt"), "one");
    // SaveLine appends and ends each line with a line feed; the first call also had to create the
    // log folder.
    files.SaveLine(P("log/l.txt"), "two");
    EXPECT_EQ(ReadRaw(P("log/l.txt")), "one\ntwo\n");
    files.SaveAllLines(P("lines.txt"), {"a", "", "c"});
    EXPECT_EQ(ReadRaw(P("lines.txt")), "a\n\nc\n");
    // The line feed after "c" ends the last line and does not start a fourth, empty one, so
    // writing and reading are inverse. The empty line in the middle is kept.
    EXPECT_EQ(files.ReadAllLines(P("lines.txt")), (std::vector<std::string>{"a", "", "c"}));
    // Three things at once: the mark must not end up in the first line, CR LF counts as one break
    // (otherwise an empty line would follow x), and a lone CR is a break too. The last line has no
    // break after it.
    WriteRaw(P("crlf.txt"), kBom + "x\r\ny\rz");
    EXPECT_EQ(files.ReadAllLines(P("crlf.txt")), (std::vector<std::string>{"x", "y", "z"}));
    // A missing file gives no value, which a caller can tell from a list without lines.
    EXPECT_FALSE(files.ReadAllLines(P("none")).has_value());

    files.SaveBytes(P("bin/b.dat"), {0, 1, 2, 255});
    EXPECT_EQ(files.ReadFileBytes(P("bin/b.dat")), (std::vector<uint8_t>{0, 1, 2, 255}));
    EXPECT_FALSE(files.ReadFileBytes(P("none")).has_value());
    EXPECT_EQ(files.GetFileSize(P("bin/b.dat")), 4);
    // A missing file has size 0 and raises no error.
    EXPECT_EQ(files.GetFileSize(P("none")), 0);
    EXPECT_TRUE(files.IsFileExists(P("bin/b.dat")));
    // Each existence check also looks at the kind: a folder is no file, and a file is no folder.
    EXPECT_FALSE(files.IsFileExists(P("bin")));
    EXPECT_TRUE(files.IsDirectoryExists(P("bin")));
    EXPECT_FALSE(files.IsDirectoryExists(P("bin/b.dat")));
    files.CheckDirection(P("made/here"));
    EXPECT_TRUE(files.IsDirectoryExists(P("made/here")));
    files.DelFile(P("bin/b.dat"));
    // The file is already gone by this call, so deleting has to accept a missing file.
    files.DeleteFile(P("bin/b.dat"));
    EXPECT_FALSE(fs::exists(P("bin/b.dat")));
}

TEST_F(FileStoreTest, DeletingFolders) {
    WriteRaw(P("t/a/f1"), "1");
    WriteRaw(P("t/a/b/f2"), "2");
    WriteRaw(P("t/f3"), "3");
    ::chmod(P("t/a/b/f2").c_str(), 0444);
    // The tree now holds a file two levels down with mode 0444; being read-only must not stop the
    // removal.
    files.DelDir(P("t"));
    EXPECT_FALSE(fs::exists(P("t")));
    files.DelDir(P("t"));  // gone: nothing

    WriteRaw(P("k/a/f1"), "1");
    WriteRaw(P("k/f2"), "2");
    // Unlike DelDir and DelFolder, DeletDir empties the folder and keeps the folder itself.
    files.DeletDir(P("k"));
    EXPECT_TRUE(fs::is_directory(P("k")));
    EXPECT_TRUE(Entries(P("k")).empty());
    files.DeletDir(P("none"));
    DataManagerHelper::DeleteUserDataDir();  // names no folder: clears nothing
    EXPECT_TRUE(fs::is_directory(P("k")));

    WriteRaw(P("d/a/f1"), "1");
    files.DelFolder(P("d"));
    EXPECT_FALSE(fs::exists(P("d")));
}

TEST_F(FileStoreTest, RemoveEmptyDirectory) {
    fs::create_directories(P("e/a/b"));
    fs::create_directories(P("e/c"));
    // Works from the inside out: once b is gone a is empty, and once a and c are gone e is empty
    // as well. True means that the named folder itself was removed.
    EXPECT_TRUE(files.RemoveEmptyDirectory(P("e")));
    EXPECT_FALSE(fs::exists(P("e")));

    fs::create_directories(P("f/a/b"));
    fs::create_directories(P("f/c/d"));
    WriteRaw(P("f/a/b/keep.txt"), "x");
    // keep.txt holds b, a and f in place, so the answer is false, yet the branch c/d beside it is
    // still cleared.
    EXPECT_FALSE(files.RemoveEmptyDirectory(P("f")));
    EXPECT_TRUE(fs::exists(P("f/a/b/keep.txt")));
    EXPECT_FALSE(fs::exists(P("f/c")));  // the empty branch went

    EXPECT_FALSE(files.RemoveEmptyDirectory(P("none")));
    platform::LogCapture log;
    // An empty name is refused with a warning before anything is touched.
    EXPECT_FALSE(files.RemoveEmptyDirectory(""));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Directory name is invalid."));
}

TEST_F(FileStoreTest, CopyAndMove) {
    WriteRaw(P("src.txt"), "source");
    WriteRaw(P("to/dst.txt"), "old");
    files.CopyFile(P("src.txt"), P("to/dst.txt"));
    EXPECT_EQ(ReadRaw(P("to/dst.txt")), "source");
    // Copying replaces an existing target, and here it also creates the missing folders new/dir.
    files.CopyFile(P("src.txt"), P("new/dir/copy.txt"));
    EXPECT_EQ(ReadRaw(P("new/dir/copy.txt")), "source");
    // A missing source is passed over without an exception and without leaving an empty target.
    files.CopyFile(P("none"), P("never.txt"));
    EXPECT_FALSE(fs::exists(P("never.txt")));

    files.MoveFile(P("src.txt"), P("to/dst.txt"));
    EXPECT_FALSE(fs::exists(P("src.txt")));
    EXPECT_EQ(ReadRaw(P("to/dst.txt")), "source");

    WriteRaw(P("org/inner/f"), "f");
    files.MoveFolder(P("org"), P("moved"));
    EXPECT_EQ(ReadRaw(P("moved/inner/f")), "f");
    EXPECT_FALSE(fs::exists(P("org")));
    // A target folder that is not empty is not replaced; the source stays.
    WriteRaw(P("org2/f"), "g");
    WriteRaw(P("busy/f"), "h");
    EXPECT_THROW(files.MoveFolder(P("org2"), P("busy")), fs::filesystem_error);
    EXPECT_EQ(ReadRaw(P("org2/f")), "g");
    EXPECT_EQ(ReadRaw(P("busy/f")), "h");
}

TEST_F(FileStoreTest, WholeFileWriteReplacesTheFileAndLeavesNoTemporary) {
    files.SaveFile(P("w/f.txt"), std::string(100000, 'a'), true);
    // Going from 100000 bytes to 5 shows that the file is replaced as a whole: writing in place
    // without truncating would leave a tail of the first text.
    files.SaveFile(P("w/f.txt"), "short", true);
    EXPECT_EQ(ReadRaw(P("w/f.txt")), "short");
    EXPECT_EQ(Entries(P("w")), std::vector<std::string>{"f.txt"});
    // A folder standing where the file belongs: the write fails and the folder stays.
    fs::create_directories(P("w/dir.txt/inside"));
    // filesystem_error derives from system_error, so the expectation covers a failure reported by
    // either type.
    EXPECT_THROW(files.SaveFile(P("w/dir.txt"), "x", true), std::system_error);
    EXPECT_TRUE(fs::is_directory(P("w/dir.txt/inside")));
    // The failed write has cleaned up its own temporary as well.
    EXPECT_EQ(Entries(P("w")), (std::vector<std::string>{"dir.txt", "f.txt"}));
    // Temporaries of an interrupted write (of a process that has ended) are cleared for their file only.
    const pid_t ended = fork();
    // _exit ends the child without running the exit handlers or flushing the buffers it copied
    // from the test process.
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    // Until it is waited for, an ended child keeps its process entry and could still count as
    // running. Afterwards its id stands for a process that is gone.
    waitpid(ended, nullptr, 0);
    // A temporary is named after its file, then ".tmp-", the id of the writing process and a
    // number. The id is what tells a leftover from a write still under way.
    WriteRaw(P("w/f.txt.tmp-" + std::to_string(ended) + "-0"), "half");
    WriteRaw(P("w/other.txt.tmp-1-0"), "other's");
    FileManager::RemoveStaleTemporaries(P("w/f.txt"));
    EXPECT_EQ(Entries(P("w")), (std::vector<std::string>{"dir.txt", "f.txt", "other.txt.tmp-1-0"}));
}

TEST_F(FileStoreTest, EncipheredByteFiles) {
    const std::string text = "secret 进度";
    DataManagerHelper::SaveFileByEncrypt(P("x/plain.txt"), text, false);
    EXPECT_EQ(ReadRaw(P("x/plain.txt")), kBom + text);
    // The reading call also accepts a file that was stored unenciphered, and drops its mark.
    EXPECT_EQ(DataManagerHelper::ReadFilByEncrypt(P("x/plain.txt")), text);

    files.SaveFileByEncrypt(P("y/sealed.dat"), text, true);
    const std::vector<uint8_t> utf8(text.begin(), text.end());
    const auto sealed = files.ReadFileBytes(P("y/sealed.dat"));
    ASSERT_TRUE(sealed.has_value());
    // The enciphered form covers the bare UTF-8 bytes: no mark is put before the text or before
    // the result.
    EXPECT_EQ(*sealed, XXTEAHelper::Encrypt(utf8, "Kqmarfil"));
    EXPECT_EQ(files.DecryptString(*sealed), text);
    EXPECT_EQ(DataManagerHelper::ReadFilByEncrypt(P("none")), "");

    // EncryptFile replaces the bytes by their encipherment; a missing file is an error.
    WriteRaw(P("z/f.bin"), "abcdef");
    files.EncryptFile(P("z/f.bin"));
    // DecryptString is the inverse for files made by either route, SaveFileByEncrypt or
    // EncryptFile.
    EXPECT_EQ(files.DecryptString(*files.ReadFileBytes(P("z/f.bin"))), "abcdef");
    EXPECT_THROW(DataManagerHelper::EncryptFile(P("z/none.bin")), std::runtime_error);
    EXPECT_FALSE(fs::exists(P("z/none.bin")));

    // The file key is a setting.
    platform::Config::Set("xxtea.key", "Another1");
    // The setting takes effect on the next write in the same process. Files written earlier stay
    // under their former key, so after a change they need that key to be read.
    files.SaveFileByEncrypt(P("y/other.dat"), text, true);
    EXPECT_EQ(*files.ReadFileBytes(P("y/other.dat")), XXTEAHelper::Encrypt(utf8, "Another1"));
    EXPECT_NE(*files.ReadFileBytes(P("y/other.dat")), *sealed);
}

}  // namespace
}  // namespace numerge::persistence
