// The game's folders: worked out once from the application data folder and created on first use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "persistence/GamePath.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace numerge::persistence {
namespace {

using testing::Entries;
using testing::TempDataTest;
namespace fs = std::filesystem;

using GamePathTest = TempDataTest;

// The paths are compared as strings first, then the folders on disk, because not every path handed
// out is one that gets created.
TEST_F(GamePathTest, FirstAccessCreatesTheDataTree) {
    const GamePath& p = GamePath::Instance();
    EXPECT_TRUE(p.isInit());
    EXPECT_EQ(p.RootPath(), Pref() + "/LocalFile/");
    EXPECT_EQ(p.LogPath(), Root() + "Log/");
    EXPECT_EQ(p.UserDataPath(), Root() + "UserData/");
    EXPECT_EQ(p.PellagoDataPath(), Root() + "dataFile/");
    // Two accessors for one folder; the user folder test shows that they stay equal after a user
    // id is given.
    EXPECT_EQ(p.PellagoDataBasePath(), p.PellagoDataPath());
    EXPECT_EQ(p.PatchMainfestPath(), Root() + "AssetsData/dataFile/");
    EXPECT_EQ(p.PatchAseetsPath(), Root() + "AssetsData/dataFile/Data/");
    EXPECT_EQ(p.StreamingAssetsPath(), platform::AppPaths::StreamingAssetsPath());
    // This path and the two after it are relative and lie outside the root. The listing of Pref()
    // below shows that nothing is created for them there.
    EXPECT_EQ(p.LocalizationPath(), "Assets/Pellago/Localization/");
    EXPECT_EQ(p.ConfigPath(), "Assets/Pellago/Configs/");
    EXPECT_EQ(p.DataTables(), "Assets/Pellago/DataTables/");
    EXPECT_EQ(p.PlatformFolder(), "Android");
    EXPECT_EQ(GamePath::GetXcodeIosPath(), "");

    EXPECT_EQ(Entries(Pref()), std::vector<std::string>{"LocalFile"});
    // The expected names are in byte order, in which capitals come before small letters, hence
    // dataFile last.
    EXPECT_EQ(Entries(Root()), (std::vector<std::string>{"AssetsData", "Log", "UserData", "dataFile"}));
    EXPECT_EQ(Entries(Root() + "AssetsData"), std::vector<std::string>{"dataFile"});
    EXPECT_EQ(Entries(Root() + "AssetsData/dataFile"), std::vector<std::string>{"Data"});
    EXPECT_TRUE(Entries(Root() + "dataFile").empty());
}

// The root is the application data folder's parent + "LocalFile/": <pref>/Data -> <pref>/LocalFile/.
TEST_F(GamePathTest, RootIsBesideTheApplicationDataFolder) {
    // Has to come before the first GamePath access: the folders are worked out once, so a later
    // change of the preference path would not move them.
    platform::AppPaths::SetPreferencePath(Pref() + "/games/app/");
    EXPECT_EQ(platform::AppPaths::ApplicationDataPath(), Pref() + "/games/app/Data");
    EXPECT_EQ(GamePath::Instance().RootPath(), Pref() + "/games/app/LocalFile/");
    EXPECT_TRUE(fs::is_directory(Pref() + "/games/app/LocalFile/dataFile"));
}

TEST_F(GamePathTest, SecondAccessIsTheSameInstanceAndCreatesNothing) {
    GamePath& first = GamePath::Instance();
    // The removed folder serves as a probe: if the second access or Init() ran the creation again,
    // Log would be back.
    fs::remove(Root() + "Log");
    GamePath& second = GamePath::Instance();
    EXPECT_EQ(&first, &second);
    second.Init();  // already done: nothing
    EXPECT_FALSE(fs::exists(Root() + "Log"));
}

TEST_F(GamePathTest, FolderThatCannotBeCreatedFailsAndTheNextAccessTriesAgain) {
    // The path is cut before its final slash, since a plain file has to be named without one.
    testing::WriteRaw(Root().substr(0, Root().size() - 1), "a file where the data root belongs");
    EXPECT_THROW(GamePath::Instance(), fs::filesystem_error);
    fs::remove(Root().substr(0, Root().size() - 1));
    // The failed access must not count as done. Once the obstacle is gone, the same call works out
    // the paths and creates the tree.
    EXPECT_EQ(GamePath::Instance().RootPath(), Root());
    EXPECT_TRUE(fs::is_directory(DataFolder()));
}

TEST_F(GamePathTest, UserFolderIsMadeBelowTheDataFolder) {
    GamePath& p = GamePath::Instance();
    // An empty id is no user: no folder is made, and the data folder itself is left as it was.
    p.CreatePellagoPathByUserID("");
    EXPECT_TRUE(Entries(DataFolder()).empty());
    p.CreatePellagoPathByUserID("u1");
    EXPECT_TRUE(fs::is_directory(DataFolder() + "u1"));
    p.CreatePellagoPathByUserID("u1");  // already there
    EXPECT_EQ(Entries(DataFolder()), std::vector<std::string>{"u1"});
    // Making a user folder does not redirect the data paths, so keyed files stay directly in the
    // data folder.
    EXPECT_EQ(p.PellagoDataPath(), DataFolder());
    EXPECT_EQ(p.PellagoDataBasePath(), DataFolder());
}

// An id that could name a folder anywhere else is refused: nothing is created and a warning says so.
TEST_F(GamePathTest, UserIdThatCouldLeaveTheDataFolderIsRefused) {
    GamePath& p = GamePath::Instance();
    const std::vector<std::string> before = Entries(Pref());
    const std::vector<std::string> rootBefore = Entries(Root());
    // Covers parent steps, absolute paths and both kinds of slash. "x..y" is refused merely for
    // containing "..". The last id has a zero byte after u; its length of 9 keeps the rest, which
    // a C string would cut down to a harmless-looking "u".
    const std::string ids[] = {"..",   "../escape", "a/b",  "/abs",
                               "a\\b", "..\\up",    "x..y", std::string("u\0../evil", 9)};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        // A fresh capture for each id, so the count of one warning belongs to this id alone.
        platform::LogCapture log;
        p.CreatePellagoPathByUserID(id);
        EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "CreatePellagoPathByUserID"));
    }
    // Compared with listings taken before the loop, so a folder made by any of the ids would show,
    // whether beside the root or inside it.
    EXPECT_EQ(Entries(Pref()), before);
    EXPECT_EQ(Entries(Root()), rootBefore);
    EXPECT_TRUE(Entries(DataFolder()).empty());
    EXPECT_FALSE(fs::exists(Root() + "escape"));
    EXPECT_FALSE(fs::exists(Pref() + "/LocalFile/dataFile/a"));
}

}  // namespace
}  // namespace numerge::persistence
