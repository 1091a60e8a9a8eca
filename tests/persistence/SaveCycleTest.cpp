// The data-manager pool and the game record's save file: restore at start-up, the save cycle, and
// what start-up does with a save it cannot read.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "TestSupport.h"
#include "common/Records.h"
#include "core/GlobalDataJson.h"
#include "core/GlobalMgr.h"
#include "persistence/DataManagerHelper.h"
#include "persistence/DataManagerPool.h"
#include "persistence/DesTool.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"

namespace numerge::persistence {
namespace {

using core::ReadGlobalDataJson;
using core::WriteGlobalDataJson;

namespace fs = std::filesystem;
using core::GlobalData;
using core::GlobalMgr;
using platform::LogCapture;
using platform::LogLevel;
using testing::Entries;
using testing::ReadRaw;
using testing::WriteRaw;

// Keyed files start with these three bytes and the hex text follows; substr(3) below cuts them
// off.
const std::string kBom = "\xEF\xBB\xBF";

// The new record's JSON enciphered under the default key, by the OpenSSL command line:
//   printf '%s' '{"score":0,...,"currentGolaScore":0,"hintsUsed":0,"hintDaoJu":0}'
//       | openssl enc -des-cbc -provider legacy -provider default -K 706c6f7276657874
//         -iv 706c6f7276657874 | xxd -p -u
const std::string kNewRecordFile =
    "84490B49D769C9916261B476E2BD0C1DED34C455D75622E0FFCEAD01C64012A3CB2556693D88EB7CA9C5A30D38175690"
    "CD2B3F3B5B90082553E9B1A870B3D50117F802FF3072660900713C6FF992638559E9EC9D8C02F3DECE16860DA612C04C"
    "C184FEB6F1BC9BB5EB5291CB4FCE79C469BA060188336F53E248BEC59D48A363D21F931CDDDD0F4E9F54E537F685D16E"
    "341ACDFC67F2DA59EC8198FF6C7023C494039887317F1BFB8328AB7CD9F669E79D085237437A4A717A5F7106B1E243AF"
    "AE220D9A5CCE7AE3E1026A55B9B0FD27C24FBCCE846BFE8EB72588D825F88A918AAE82E475FC8A0EB0DA725C2202DFF2"
    "ABC5CDB1537CF21DDBEB9B34CEDA09B8C590F02A1BBA2D308628979C1B28DD3FEDC3AE7E975D171A2B7C027AE62A7929"
    "355B7B5B2F3B333EFA2CB503A8D6BFC622ADAAD72CD2FD233C92FCE564D4D1A242BC38B214160FEF7E7D555FD2564BCC"
    "DE6686CBB38E12784197693AED9F1285939CDB4F94D8BBE5A7E9C7FD9E88FCBB99F1752C8A56429B9724BD325CD4F084";

using numerge::testing::PlayedRecord;

// A restart is played inside one process: the singletons are dropped while the files below Pref()
// stay, so whatever is found after StartGame() has come from disk. That makes the order save,
// StartGame(), compare the basic pattern of these tests.
class SaveCycleTest : public testing::TempDataTest {
protected:
    // Looked up at each call and not kept in a field, because StartGame() drops the singleton that
    // a kept reference would point to.
    DataManagerPool& Pool() { return DataManagerPool::Instance(); }
    // A new process starting up: every singleton dropped, then the pool restores from the files.
    GlobalMgr& StartGame() {
        // The order matters: the reset comes first, then the preference path, before anything
        // works out folders from it, and the game record is registered before OnInit() builds the
        // managers. A GlobalMgr reference from an earlier StartGame() must not be used after this
        // call.
        platform::ProcessReset::RunAll();
        platform::AppPaths::SetPreferencePath(Pref());
        core::RegisterGameRecord();
        Pool().OnInit();
        GlobalMgr* mgr = Pool().GetModel<GlobalMgr>();
        EXPECT_NE(mgr, nullptr);
        return *mgr;
    }
    // Puts a save on disk without going through the pool: enciphered under the key set at that
    // moment, with the mark in front. This lets a test choose JSON that the game itself would not
    // write.
    void WriteSaveOf(const std::string& json) { WriteRaw(SavePath(), kBom + DesTool::EncryptString(json)); }
    std::vector<std::string> DataFiles() const { return Entries(DataFolder()); }
};

TEST_F(SaveCycleTest, FirstStartHasANewRecordAndTheFirstSaveWritesItsCipherText) {
    platform::LogCapture log;
    GlobalMgr& mgr = StartGame();
    EXPECT_EQ(mgr.Data(), GlobalData{});
    EXPECT_EQ(mgr.Level(), 1);
    EXPECT_TRUE(mgr.IsFirstGame());
    EXPECT_FALSE(mgr.BoradData().has_value());
    EXPECT_TRUE(mgr.RefreshLocalData);
    EXPECT_TRUE(mgr.AutoSyn);
    // Starting up without a save writes nothing; the file first appears with SaveData().
    EXPECT_FALSE(fs::exists(SavePath()));

    Pool().SaveData();
    const std::string json = WriteGlobalDataJson(GlobalData{});
    // DES works on 8-byte blocks and the padding adds 1 to 8 bytes, so a full last block still
    // gains another one. Each block becomes 16 hex digits: 16 bytes of JSON would give 16 / 8 + 1
    // = 3 blocks, or 48 digits.
    EXPECT_EQ(kNewRecordFile.size(), 16 * (json.size() / 8 + 1));
    // Key and initial vector are fixed, so the same record enciphers to the same text each time
    // and can be compared with one made by another program.
    EXPECT_EQ(ReadRaw(SavePath()), kBom + kNewRecordFile);
    EXPECT_EQ(DataFiles(), std::vector<std::string>{"GlobalMgr.txt"});
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(SaveCycleTest, PlayedRecordSurvivesARestartInEveryMember) {
    GlobalMgr& mgr = StartGame();
    // Data() gives access to the live record, so the whole of it can be replaced in one
    // assignment.
    mgr.Data() = PlayedRecord();
    Pool().SaveData();
    EXPECT_EQ(DesTool::DecryptString(ReadRaw(SavePath()).substr(3)), WriteGlobalDataJson(PlayedRecord()));
    // The comparison is with the record of a new manager read from the file, not with the one
    // filled in above.
    EXPECT_EQ(StartGame().Data(), PlayedRecord());
}

TEST_F(SaveCycleTest, NullTextRestoresANewRecordAndAbsentTimerRestoresZero) {
    // JSON null counts as a valid save without content: a new record and no error, in contrast to
    // the damaged texts further down.
    WriteSaveOf("null");
    LogCapture log;
    EXPECT_EQ(StartGame().Data(), GlobalData{});
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    std::string json = WriteGlobalDataJson(PlayedRecord());
    // The comma is part of the piece to cut, so that the JSON stays well formed without the
    // member.
    const std::string timer = "\"timer\":123.456,";
    // Stops the test if the writer's format changes; erasing from npos would otherwise throw
    // out_of_range.
    ASSERT_NE(json.find(timer), std::string::npos);
    json.erase(json.find(timer), timer.size());
    WriteSaveOf(json);
    GlobalData expected = PlayedRecord();
    expected.timer = 0;
    EXPECT_EQ(StartGame().Data(), expected);
}

TEST_F(SaveCycleTest, SaveBeforeInitDoesNothing) {
    platform::AppPaths::SetPreferencePath(Pref());
    LogCapture log;
    EXPECT_EQ(Pool().GetModel<GlobalMgr>(), nullptr);
    // Before OnInit() there is no manager table at all, which is something other than the empty
    // table left by OnRelease().
    EXPECT_FALSE(Pool().DataManagerDic().has_value());
    EXPECT_NO_THROW(Pool().SaveData());
    EXPECT_FALSE(fs::exists(SavePath()));
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(SaveCycleTest, WhetherASaveWouldChangeTheFileIsToldWithoutWritingIt) {
    GlobalMgr& mgr = StartGame();
    // A missing file counts as a change, even though the record is still the untouched new one.
    EXPECT_TRUE(Pool().SaveWouldChange()) << "no file yet";
    EXPECT_FALSE(fs::exists(SavePath()));
    Pool().SaveData();
    const std::string saved = ReadRaw(SavePath());
    EXPECT_FALSE(Pool().SaveWouldChange());
    mgr.SetScore(42);
    EXPECT_TRUE(Pool().SaveWouldChange());
    EXPECT_EQ(ReadRaw(SavePath()), saved);
    // Asking writes nothing and counts no failure.
    const uint64_t failures = DataManagerHelper::FailedSaveCount();
    EXPECT_TRUE(Pool().SaveWouldChange());
    EXPECT_EQ(DataManagerHelper::FailedSaveCount(), failures);
    // A save that could not be written leaves the change to make.
    fs::remove(SavePath());
    // A folder under the save's name makes the write fail whatever the user's permissions are.
    fs::create_directories(SavePath());
    {
        LogCapture log;
        Pool().SaveData();
    }
    // SaveData() does not pass the failure on to its caller; the count is where it can be seen.
    EXPECT_GT(DataManagerHelper::FailedSaveCount(), failures);
    // The comparison has to be with text that reached the disk. Were the attempted text
    // remembered, the change would be taken as saved and lost.
    EXPECT_TRUE(Pool().SaveWouldChange());
    fs::remove(SavePath());
    Pool().SaveData();
    EXPECT_FALSE(Pool().SaveWouldChange());
    // The text read back from the file is what it holds: nothing to write for it.
    StartGame();
    // Nothing has been saved since this start, so the answer rests on the text read during
    // start-up.
    EXPECT_FALSE(Pool().SaveWouldChange());
    // While saving is disabled nothing would be written.
    DataManagerPool::SetDisableSaveData(true);
    EXPECT_FALSE(Pool().SaveWouldChange());
    // The switch is static and not part of a manager, so it is set back here.
    DataManagerPool::SetDisableSaveData(false);
}

TEST_F(SaveCycleTest, DisabledSavingWarnsEachTimeAndLeavesTheFile) {
    GlobalMgr& mgr = StartGame();
    Pool().SaveData();
    const std::string before = ReadRaw(SavePath());
    mgr.SetScore(500);

    // Capturing starts before the switch is thrown, so three warnings are expected: one for
    // disabling and one for each of the two refused saves.
    LogCapture log;
    DataManagerPool::SetDisableSaveData(true);
    Pool().SaveData();
    Pool().SaveData();
    EXPECT_EQ(ReadRaw(SavePath()), before);
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              (std::vector<std::string>{"禁用数据存储", "数据存储功能被禁用了", "数据存储功能被禁用了"}));

    log.Clear();
    DataManagerPool::SetDisableSaveData(false);
    Pool().SaveData();
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{"激活数据存储"});
    // The score set while saving was disabled stayed in memory and is written by the first save
    // after enabling.
    EXPECT_NE(ReadRaw(SavePath()), before);

    // Start-up enables saving again.
    DataManagerPool::SetDisableSaveData(true);
    // There is no process reset here, so it is OnInit() itself that lifts the switch.
    core::RegisterGameRecord();
    Pool().OnInit();
    EXPECT_FALSE(DataManagerPool::DisabledSaveData());
}

// A manager whose text cannot be built. It shows that an exception from one manager stays within
// its own turn of the save cycle.
class ThrowingMgr : public DataManagerBase {
public:
    std::string DataKey() const override { return "ThrowingMgr"; }
    void OnInit() override {}
    std::string SaveText() override { throw std::runtime_error("disk on fire"); }
    void OnRelease() override {}
};

// A small manager with plain text that counts its saves, so a file's content tells how many times
// this object has been saved.
class NoteMgr : public DataManagerBase {
public:
    std::string DataKey() const override { return "NoteMgr"; }
    // UpdataData(true) reads the manager's file, and the text arrives in UpdateDataCallBack.
    // Adding the manager to a pool is therefore enough to restore it.
    void OnInit() override { UpdataData(true); }
    std::string SaveText() override { return "note " + std::to_string(saves); }
    void OnSave() override {
        // Counted before the base class asks for the text, so the first file says "note 1" and not
        // "note 0".
        ++saves;
        DataManagerBase::OnSave();
    }
    void OnRelease() override { ++releases; }
    void UpdateDataCallBack(const std::string& str) override { restored = str; }
    int saves = 0;
    int releases = 0;
    // The last text handed in, kept as received so that a test can compare it with the file.
    std::string restored;
};

TEST_F(SaveCycleTest, FailingManagerIsLoggedAndTheNextOneStillSaves) {
    StartGame();
    // Added before NoteMgr, so the note file below shows that the cycle went on past the failing
    // manager. The pool takes ownership, and the returned pointer is good while the pool holds the
    // manager.
    ASSERT_NE(Pool().AddModel(std::make_unique<ThrowingMgr>()), nullptr);
    NoteMgr* note = Pool().AddModel(std::make_unique<NoteMgr>());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(Pool().AddModel(std::make_unique<NoteMgr>()), nullptr);  // one per class

    LogCapture log;
    Pool().SaveData();
    // The line carries the manager's key and the exception's own text, which is how a failure is
    // traced to its manager.
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"保存数据[ThrowingMgr]时发生异常=disk on fire"});
    EXPECT_TRUE(fs::exists(SavePath()));
    EXPECT_EQ(ReadRaw(DataFolder() + "NoteMgr.txt"), kBom + "note 1");
    Pool().SaveData();  // the next cycle tries again
    // The capture was not cleared, so this is one error from each of the two cycles: a failure
    // does not take the manager out of later ones.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(ReadRaw(DataFolder() + "NoteMgr.txt"), kBom + "note 2");
}

TEST_F(SaveCycleTest, PoolOperationsByClassAndByKey) {
    GlobalMgr& mgr = StartGame();
    EXPECT_EQ(Pool().GetModel(&typeid(GlobalMgr)), &mgr);
    EXPECT_EQ(Pool().GetModel(nullptr), nullptr);
    EXPECT_EQ(Pool().GetModel<NoteMgr>(), nullptr);
    // The file has to be there before AddModel(), since that call runs OnInit() and with it the
    // reading. This one has no mark and is read all the same.
    WriteRaw(DataFolder() + "NoteMgr.txt", "from disk");
    NoteMgr* note = Pool().AddModel(std::make_unique<NoteMgr>());
    EXPECT_EQ(note->restored, "from disk");

    // UploadData builds the text without writing it and leaves saving on.
    Pool().SaveData();
    const std::string saved = ReadRaw(SavePath());
    mgr.SetScore(77);
    // A key without a manager is passed over and does not stop the call.
    Pool().UploadData({"GlobalMgr", "Nobody"});
    EXPECT_EQ(ReadRaw(SavePath()), saved);
    EXPECT_TRUE(mgr.RefreshLocalData);

    // UpdateData reads the files back into the managers.
    WriteRaw(DataFolder() + "NoteMgr.txt", "changed");
    // With keys given, the named managers are read again; without any, as in the next call,
    // GlobalMgr is too.
    Pool().UpdateData({"NoteMgr"});
    EXPECT_EQ(note->restored, "changed");
    Pool().UpdateData();
    // The score of 77 was never written, so rereading the file drops it and brings back the 0
    // saved above.
    EXPECT_EQ(mgr.Score(), 0);  // the saved record again

    // A text handed in by key is taken and stored; one that cannot be read is neither.
    GlobalData other = PlayedRecord();
    const std::string good = DesTool::EncryptString(WriteGlobalDataJson(other));
    Pool().ServerUpdateDataCallBack("GlobalMgr", good);
    EXPECT_EQ(mgr.Data(), other);
    // The text is stored exactly as it was handed in, with the mark added.
    EXPECT_EQ(ReadRaw(SavePath()), kBom + good);
    LogCapture log;
    Pool().ServerUpdateDataCallBack("GlobalMgr", "NOT A SAVE");
    EXPECT_EQ(mgr.Data(), other);
    EXPECT_EQ(ReadRaw(SavePath()), kBom + good);
    // Checking comes before storing: after a rejected text both the record and the file are as
    // before, and one error is logged.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);

    // A second start-up replaces the managers by new ones restored from their files.
    core::RegisterGameRecord();
    Pool().OnInit();
    // NoteMgr was added by hand and not registered, so a new start-up does not bring it back even
    // though its file still exists.
    EXPECT_EQ(Pool().GetModel<NoteMgr>(), nullptr);
    EXPECT_EQ(Pool().GetModel<GlobalMgr>()->Data(), other);

    // Release saves once more and empties the pool.
    note = Pool().AddModel(std::make_unique<NoteMgr>());
    Pool().GetModel<GlobalMgr>()->SetLevel(9);
    Pool().OnRelease();
    EXPECT_TRUE(Pool().DataManagerDic()->empty());
    // This is a new NoteMgr with its count at 0, so the single save made by the release gives
    // "note 1" again.
    EXPECT_EQ(ReadRaw(DataFolder() + "NoteMgr.txt"), kBom + "note 1");
    // The level was set just before the release without a SaveData() call, so it can only have
    // been stored by the release.
    EXPECT_EQ(StartGame().Level(), 9);
}

// Whatever the file holds, start-up ends on a sound record; a file that cannot be restored is kept
// beside the save under a new name (never deleted, never saved over) and an error line names it.
TEST_F(SaveCycleTest, DamagedSaveIsKeptAsideAndTheGameStartsFromANewRecord) {
    platform::Config::Set("des.key", "Zq8#kL2p");
    // A sound save that the cases below cut or alter; each of them differs from it in one respect.
    const std::string good = DesTool::EncryptString(WriteGlobalDataJson(PlayedRecord()));
    std::string wrongShapeJson = WriteGlobalDataJson(PlayedRecord());
    wrongShapeJson.replace(wrongShapeJson.find("\"numberSolider\":[1,4,-1,3,0]"),
                           std::string("\"numberSolider\":[1,4,-1,3,0]").size(),
                           "\"numberSolider\":[1,4,-1,3]");
    std::string wrongTypeJson = WriteGlobalDataJson(PlayedRecord());
    // 9 is the length of "level":3 with its quotes, so just that member is replaced, by a string
    // holding the same digit.
    wrongTypeJson.replace(wrongTypeJson.find("\"level\":3"), 9, "\"level\":\"3\"");
    std::string sixRows = WriteGlobalDataJson(PlayedRecord());
    // The 16 characters are one board row of seven numbers with its brackets and the comma after
    // it. Taking it out leaves valid JSON with six rows.
    sixRows.replace(sixRows.find("[1,2,3,4,5,6,1],"), 16, "");
    // The key is changed just long enough to encipher one sound record, then set back, so the
    // "wrong key" text is intact apart from its key.
    platform::Config::Set("des.key", "otherkey");
    const std::string wrongKey = DesTool::EncryptString(WriteGlobalDataJson(PlayedRecord()));
    platform::Config::Set("des.key", "Zq8#kL2p");

    // The hex text is a multiple of 16 digits long. Cutting 3 leaves an odd count, cutting 6
    // leaves whole bytes but an incomplete block, and cutting 16 takes away the last block with
    // the padding in it. These three therefore fail at different stages of reading.
    const struct {
        const char* what;
        // The file exactly as it lies on disk, mark included where there is one, so that the kept
        // copy can be compared byte for byte.
        std::string bytes;
    } cases[] = {
        {"cut at an odd digit", kBom + good.substr(0, good.size() - 3)},
        {"cut inside a block", kBom + good.substr(0, good.size() - 6)},
        {"cut at a block boundary", kBom + good.substr(0, good.size() - 16)},
        {"non-hex characters", kBom + "ZZ" + good.substr(2)},
        {"line break inside", kBom + good.substr(0, 32) + "\r\n" + good.substr(32)},
        {"wrong key", kBom + wrongKey},
        {"plain JSON, not enciphered", WriteGlobalDataJson(PlayedRecord())},
        {"enciphered text that is not JSON", kBom + DesTool::EncryptString("{\"score\":1")},
        {"enciphered JSON of the wrong type", kBom + DesTool::EncryptString("[1,2,3]")},
        {"queue of four", kBom + DesTool::EncryptString(wrongShapeJson)},
        {"board of six rows", kBom + DesTool::EncryptString(sixRows)},
        {"string where a number belongs", kBom + DesTool::EncryptString(wrongTypeJson)},
        {"huge file", std::string(GlobalMgr::kMaxSaveFileBytes + 1, 'A')},
        {"UTF-16 text", std::string("\xFF\xFE", 2) + std::string(40, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the kept copy of the round before as well, so that the numbering starts at 1 each
        // time.
        fs::remove_all(DataFolder());
        WriteRaw(SavePath(), c.bytes);
        LogCapture log;
        GlobalMgr& mgr = StartGame();
        EXPECT_EQ(mgr.Data(), GlobalData{});
        const std::string kept = SavePath() + ".damaged-1";
        // The damaged file was renamed and not copied: nothing is left under the save's own name,
        // and start-up does not write a new one.
        EXPECT_EQ(DataFiles(), std::vector<std::string>{"GlobalMgr.txt.damaged-1"});
        EXPECT_EQ(ReadRaw(kept), c.bytes);
        const auto errors = log.Texts(LogLevel::Error);
        // An assertion that ends the test, because the next checks read errors[0].
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(SavePath()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(kept), std::string::npos) << errors[0];
        // Neither key may appear in a line of any level, even where deciphering failed.
        for (const auto& line : log.Lines()) {
            EXPECT_EQ(line.text.find("Zq8#kL2p"), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find("otherkey"), std::string::npos) << line.text;
        }

        // Playing on saves a new file and leaves the kept copy as it was.
        mgr.SetScore(10);
        Pool().SaveData();
        EXPECT_EQ(ReadRaw(kept), c.bytes);
        // The new save is read normally on the next start; the kept copy beside it does not
        // interfere.
        EXPECT_EQ(StartGame().Score(), 10);
    }
}

// A save with values out of range is still the player's save: every member is brought into range
// with a warning naming it, the rest is read as it stands, and nothing is kept aside or logged as an
// error. Texts around a good save that are no damage restore it whole.
TEST_F(SaveCycleTest, AbsurdValuesAreBroughtIntoRangeAndNamed) {
    using Json = nlohmann::ordered_json;
    const int kMax = 2147483647;
    const Json played = Json::parse(WriteGlobalDataJson(PlayedRecord()));
    // Bounds shown here: counters run from 0 to the largest int, the timer from 0 to 180, and the
    // level from 1 to 3067833, since 700 x 3067833 = 2147483100 still fits while one level more
    // gives 2147483800. JSON has no number for NaN or infinity, so the timer has them as strings.
    const struct {
        const char* member;
        Json value;
        // Changes the expected record in place. Members it does not touch must come back exactly
        // as played.
        std::function<void(GlobalData&)> expect;  // the record read, from PlayedRecord()
    } cases[] = {
        {"score", -5, [](GlobalData& d) { d.score = 0; }},
        {"score", 99999999999LL, [&](GlobalData& d) { d.score = kMax; }},
        {"topScore", 1e30, [&](GlobalData& d) { d.topScore = kMax; }},
        {"maxMergeNum", -2147483649LL, [](GlobalData& d) { d.maxMergeNum = 0; }},
        {"level", 0, [](GlobalData& d) { d.level = 1; }},
        {"level", kMax,
         [](GlobalData& d) { d.level = 3067833; }},  // 700 x 3067833 fits an int, x 3067834 not
        {"killRowDaoJu", -1, [](GlobalData& d) { d.killRowDaoJu = 0; }},
        {"lastStepDaoJu", 1e12, [&](GlobalData& d) { d.lastStepDaoJu = kMax; }},
        {"currentGolaScore", -1900, [](GlobalData& d) { d.currentGolaScore = 0; }},
        {"timer", "NaN", [](GlobalData& d) { d.timer = 0; }},
        {"timer", "Infinity", [](GlobalData& d) { d.timer = 180; }},
        {"timer", "-Infinity", [](GlobalData& d) { d.timer = 0; }},
        {"timer", 1e30, [](GlobalData& d) { d.timer = 180; }},
        {"timer", 1e300, [](GlobalData& d) { d.timer = 180; }},
        {"timer", -0.5, [](GlobalData& d) { d.timer = 0; }},
        // At level 3 the queue holds 5 at most and -13 at least; empty slots come last.
        {"numberSolider", Json::array({0, 3, -999, 99, 1}),
         [](GlobalData& d) {
             // From 0, 3, -999, 99, 1: -999 is raised to -13, 99 is lowered to 5, and the 0 at the
             // front moves to the end while the others keep their order.
             d.numberSolider = core::Queue{3, -13, 5, 1, 0};
         }},
        {"lastNumberSolider", Json::array({kMax, 0, 0, 0, -kMax}),
         [](GlobalData& d) {
             // The largest int becomes 5 and its negative becomes -13. The negative value then
             // moves up past the three empty slots.
             d.lastNumberSolider = core::Queue{5, -13, 0, 0, 0};
         }},
        {"boradData", nullptr,
         [](GlobalData& d) {
             (*d.boradData)[2][3] = 1;
             (*d.boradData)[6][6] = 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " = " + c.value.dump());
        Json saved = played;
        // For the board the table's value is a placeholder: two cells are changed in place,
        // because replacing the member would be a damaged shape and not a value out of range.
        if (std::string(c.member) == "boradData") {
            saved["boradData"][2][3] = 0;
            // The smallest int, like the 0 in the other cell, is brought up to 1, the lowest value
            // a cell may hold.
            saved["boradData"][6][6] = -2147483648LL;
        } else {
            saved[c.member] = c.value;
        }
        fs::remove_all(DataFolder());
        WriteSaveOf(saved.dump());
        LogCapture log;
        GlobalData expected = PlayedRecord();
        c.expect(expected);
        EXPECT_EQ(StartGame().Data(), expected);
        const auto warnings = log.Texts(LogLevel::Warning);
        // One warning for the member, even where two of its values were corrected, as in the board
        // and queue cases.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(std::string("\"") + c.member + "\""), std::string::npos) << warnings[0];
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        // The save stays under its own name: correcting values does not set the file aside.
        EXPECT_EQ(DataFiles(), std::vector<std::string>{"GlobalMgr.txt"});
    }

    const std::string good = kBom + DesTool::EncryptString(played.dump());
    Json deep = played;
    // A member the reader does not know, nested 5000 arrays deep. It has to be skipped without a
    // limit on depth turning a sound save into a damaged one.
    deep["fromALaterVersion"] = Json::parse(std::string(5000, '[') + "7" + std::string(5000, ']'));
    // An empty file or a bare mark holds no record that could be lost, so it gives a new record
    // without being kept aside.
    const struct {
        const char* what;
        std::string bytes;
        GlobalData record;
    } whole[] = {
        {"a line break after the hex text", good + "\n", PlayedRecord()},
        {"a Windows line break after it", good + "\r\n", PlayedRecord()},
        {"an unknown member nested deep", kBom + DesTool::EncryptString(deep.dump()), PlayedRecord()},
        {"an empty file", "", GlobalData{}},
        {"only the mark", kBom, GlobalData{}},
    };
    for (const auto& c : whole) {
        SCOPED_TRACE(c.what);
        fs::remove_all(DataFolder());
        WriteRaw(SavePath(), c.bytes);
        LogCapture log;
        EXPECT_EQ(StartGame().Data(), c.record);
        // No line of any level, which sets these texts apart from corrected saves with their
        // warning and damaged ones with their error.
        EXPECT_EQ(log.Lines().size(), 0u);
        EXPECT_EQ(DataFiles(), std::vector<std::string>{"GlobalMgr.txt"});
    }
}

TEST_F(SaveCycleTest, EveryDamagedSaveGetsItsOwnKeptCopy) {
    WriteRaw(SavePath(), "first damage");
    StartGame();
    // The first file has been moved aside by now, so this fills a free path and does not overwrite
    // it.
    WriteRaw(SavePath(), "second damage");
    StartGame();
    EXPECT_EQ(ReadRaw(SavePath() + ".damaged-1"), "first damage");
    // The number goes on to the next free one, so an earlier kept copy is never replaced by a
    // later one.
    EXPECT_EQ(ReadRaw(SavePath() + ".damaged-2"), "second damage");
    EXPECT_FALSE(fs::exists(SavePath()));
}

TEST_F(SaveCycleTest, FolderWhereTheSaveBelongsIsMovedAsideSoSavingWorksAgain) {
    fs::create_directories(SavePath() + "/inside");
    GlobalMgr& mgr = StartGame();
    EXPECT_EQ(mgr.Data(), GlobalData{});
    // A folder is set aside under the same naming as a damaged file, with its content intact.
    EXPECT_TRUE(fs::is_directory(SavePath() + ".damaged-1/inside"));
    Pool().SaveData();
    // With the folder out of the way, the save's name is free for a regular file again.
    EXPECT_TRUE(fs::is_regular_file(SavePath()));
}

TEST_F(SaveCycleTest, TemporaryLeftByAnInterruptedSaveIsCleared) {
    GlobalMgr& mgr = StartGame();
    mgr.SetLevel(5);
    Pool().SaveData();
    // One left by a process that has ended, one by this process (an earlier start of it), and one
    // that another running copy of the game is writing at this moment.
    const pid_t ended = fork();
    // The child leaves at once without the test program's exit handlers; the wait below then
    // removes its process entry, so its id no longer belongs to a running process.
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    WriteRaw(SavePath() + ".tmp-" + std::to_string(ended) + "-3", "half a sa");
    // A temporary with this process's own id also counts as a leftover: at start-up no save of
    // this process can be under way.
    WriteRaw(SavePath() + ".tmp-" + std::to_string(getpid()) + "-0", "half a sa");
    // The parent of the test process is still running, so its id stands in for another copy of the
    // game. Deleting that file would break a write in progress.
    const std::string running = SavePath() + ".tmp-" + std::to_string(getppid()) + "-1";
    WriteRaw(running, "being written");
    // The level comes from the complete save; the half-written texts beside it are not read as
    // one.
    EXPECT_EQ(StartGame().Level(), 5);
    // Both leftovers are gone, and the running process's temporary is the one extra file that
    // remains.
    EXPECT_EQ(DataFiles(),
              (std::vector<std::string>{"GlobalMgr.txt", fs::path(running).filename().string()}));
}

}  // namespace
}  // namespace numerge::persistence
