// The framework modules the start-up chain calls: the registry, events, localization, settings,
// resources, scenes and data tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/framework/DataTableComponent.h"
#include "platform/framework/EventComponent.h"
#include "platform/framework/GameFramework.h"
#include "platform/framework/LocalizationComponent.h"
#include "platform/framework/ResourceComponent.h"
#include "platform/framework/SceneComponent.h"
#include "platform/framework/SettingComponent.h"
#include "platform/headless/Harness.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace numerge::platform::testing {
namespace {

class ModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep the folders of tests running side by side apart.
        m_assets = std::filesystem::temp_directory_path() /
                   ("numerge-modules-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_assets / "Pellago");
        HarnessOptions o;
        o.assetsDir = m_assets.string();
        harness = std::make_unique<Harness>(o);
        events = GameFramework::GetModule<EventComponent>();
        // Copies every outcome event into seen in order of delivery. These handlers are subscribed
        // before those a test adds, so they run whatever a later handler does.
        for (FrameworkEvent id :
             {FrameworkEvent::LoadDictionarySuccess, FrameworkEvent::LoadDictionaryFailure,
              FrameworkEvent::LoadDataTableSuccess, FrameworkEvent::LoadDataTableFailure,
              FrameworkEvent::LoadSceneSuccess, FrameworkEvent::LoadSceneFailure,
              FrameworkEvent::UnloadSceneSuccess, FrameworkEvent::UnloadSceneFailure})
            events->Subscribe(id, [this](const FrameworkEventArgs& e) { seen.push_back(e); });
    }
    void TearDown() override {
        // The harness ends before its asset folder is deleted and while the members the event
        // handlers use still exist.
        harness.reset();
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_assets, ec);
    }
    // The path is relative to the asset folder and lacks the "Assets/" that asset names start
    // with: "Pellago/DataTables/Level_Hard.txt" is read as
    // "Assets/Pellago/DataTables/Level_Hard.txt".
    void WriteAsset(const std::string& relative, const std::string& text) {
        std::filesystem::path p = m_assets / relative;
        std::filesystem::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before a test reads it.
        std::ofstream(p) << text;
    }

    std::unique_ptr<Harness> harness;
    // Owned by the framework and valid only until its modules are shut down. The settings test
    // replaces the harness and does not use it afterwards.
    EventComponent* events = nullptr;
    std::vector<FrameworkEventArgs> seen;

private:
    std::filesystem::path m_assets;
};

TEST_F(ModulesTest, ModulesAreMadeOnFirstFetchHeldAndShutDownLastFirst) {
    auto* a = GameFramework::GetModule<SceneComponent>();
    auto* b = GameFramework::GetModule<ResourceComponent>();
    EXPECT_EQ(GameFramework::GetModule<SceneComponent>(), a);
    // TryGetModule only looks: it gives null for a module not yet made and does not make it, as
    // the name list below confirms.
    EXPECT_EQ(GameFramework::TryGetModule<SettingComponent>(), nullptr);
    EXPECT_NE(b, nullptr);
    // The fixture fetched the event module first.
    EXPECT_EQ(GameFramework::ModuleNames(), (std::vector<std::string>{"Event", "Scene", "Resource"}));
    GameFramework::Shutdown();
    EXPECT_EQ(GameFramework::ModuleCount(), 0u);
    EXPECT_EQ(GameFramework::TryGetModule<SceneComponent>(), nullptr);
}

// A module whose shutdown still needs a module made after it, as the procedures need the UI.
struct Later : FrameworkModule {
    std::string_view ModuleName() const override { return "Later"; }
    // Cleared only by the destructor, so it marks whether the object still stands.
    bool alive = true;
    ~Later() override { alive = false; }
};
struct Earlier : FrameworkModule {
    std::string_view ModuleName() const override { return "Earlier"; }
    // Static because Shutdown destroys the Earlier object before the test can read the result.
    static inline bool sawLaterAlive = false;
    void Shutdown() override {
        Later* later = GameFramework::TryGetModule<Later>();
        sawLaterAlive = later && later->alive;
    }
};

TEST_F(ModulesTest, EveryModuleShutsDownBeforeAnyIsDestroyed) {
    // The order of these two fetches is the point: Later is made second. If each module were
    // destroyed right after its own shutdown, last first, Later would be gone when Earlier shuts
    // down.
    GameFramework::GetModule<Earlier>();
    GameFramework::GetModule<Later>();
    // A static keeps its value between repeated runs in one process, so an old true must not pass
    // the test.
    Earlier::sawLaterAlive = false;
    GameFramework::Shutdown();
    EXPECT_TRUE(Earlier::sawLaterAlive);
}

TEST_F(ModulesTest, EventsFiredAreDeliveredNextFrameAndHandlersMayUnsubscribeOthers) {
    // Captured by reference, since the id is known only after the second Subscribe, while the
    // handler using it is subscribed first.
    int second = -1;
    events->Subscribe(FrameworkEvent::LoadSceneSuccess,
                      [&](const FrameworkEventArgs&) { events->Unsubscribe(second); });
    // Subscribed last, so its turn comes after the handler that removes it. Delivery has to notice
    // removals made while it runs, not just walk a list taken at the start.
    second = events->Subscribe(FrameworkEvent::LoadSceneSuccess, [](const FrameworkEventArgs&) {
        ADD_FAILURE() << "unsubscribed during the delivery, must not run";
    });
    FrameworkEventArgs args;
    args.id = FrameworkEvent::LoadSceneSuccess;
    args.assetName = "x";
    // Only queues the event; the handlers run in the next frame, so seen is still empty.
    events->Fire(args);
    EXPECT_TRUE(seen.empty());
    harness->Frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].assetName, "x");
    // The id was already removed during the delivery, and removing it again reports false.
    EXPECT_FALSE(events->Unsubscribe(second));
}

TEST_F(ModulesTest, LocalizationRefusesRepeatedAndEmptyKeysAndMarksMissingOnes) {
    auto* loc = GameFramework::GetModule<LocalizationComponent>();
    EXPECT_TRUE(loc->AddRawString("Good", "Good"));
    // A repeated key is reported by the return value and the first text stays, whereas an empty
    // key throws.
    EXPECT_FALSE(loc->AddRawString("Good", "Other"));
    EXPECT_EQ(loc->GetString("Good"), "Good");
    EXPECT_THROW(loc->AddRawString("", "x"), std::invalid_argument);
    EXPECT_EQ(loc->GetString("Nice"), "<NoKey>Nice");
}

TEST_F(ModulesTest, DictionaryReadReportsOutcomeNextFrameWithTheUserData) {
    auto* loc = GameFramework::GetModule<LocalizationComponent>();
    WriteAsset("Pellago/Localization/English/Dictionaries/Default.txt", "Good\tGood\nNice\tNice\n");
    // Only its address matters: the event must return the same pointer the caller passed in.
    int token = 0;
    loc->ReadData("Assets/Pellago/Localization/English/Dictionaries/Default.txt", &token);
    // A missing file does not throw here; it becomes a failure event whose message names the file.
    // The two events arrive in the order of the calls.
    loc->ReadData("Assets/Pellago/Localization/English/Dictionaries/Missing.txt", &token);
    EXPECT_TRUE(seen.empty());
    harness->Frame();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, FrameworkEvent::LoadDictionarySuccess);
    EXPECT_EQ(seen[0].userData, &token);
    EXPECT_EQ(seen[1].id, FrameworkEvent::LoadDictionaryFailure);
    EXPECT_NE(seen[1].errorMessage.find("Missing.txt"), std::string::npos);
    EXPECT_EQ(loc->GetString("Nice"), "Nice");
}

TEST_F(ModulesTest, SettingsSurviveARestartAndADamagedFileStartsEmpty) {
    // A folder of its own, which outlives each harness, so the settings file can be found again
    // after a restart.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("numerge-settings-" + std::to_string(::getpid()));
    HarnessOptions o;
    o.dataDir = dir.string();
    harness.reset();  // one harness at a time: each stands for a process
    harness = std::make_unique<Harness>(o);
    auto* settings = GameFramework::GetModule<SettingComponent>();
    settings->SetInt("Setting.Language", 18);
    ASSERT_TRUE(settings->Save());
    // Taken now, because the module behind the settings pointer goes away with the harness.
    std::string file = settings->FilePath();

    harness.reset();
    harness = std::make_unique<Harness>(o);  // a new process on the same folder
    // The default of -1 would show if nothing had been loaded, so 18 can only come from the saved
    // file.
    EXPECT_EQ(GameFramework::GetModule<SettingComponent>()->GetInt("Setting.Language", -1), 18);

    harness.reset();
    std::ofstream(file) << "{not json";
    harness = std::make_unique<Harness>(o);
    // The capture has to exist before the settings module is fetched for the first time, as the
    // warning about the damaged file is logged from there.
    LogCapture log;
    EXPECT_EQ(GameFramework::GetModule<SettingComponent>()->Count(), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Settings.json"));
    harness.reset();
    // TearDown removes only the asset folder, so this one is deleted here, after the harness using
    // it has ended.
    std::filesystem::remove_all(dir);
}

TEST_F(ModulesTest, ResourcesSceneAndDataTablesCompleteOnTheNextFrame) {
    auto* resources = GameFramework::GetModule<ResourceComponent>();
    bool done = false;
    // The callback is held until the next frame, even though the call itself has returned.
    resources->InitResources([&] { done = true; });
    EXPECT_FALSE(done);
    harness->Frame();
    EXPECT_TRUE(done);

    auto* scenes = GameFramework::GetModule<SceneComponent>();
    int token = 0;
    // Three requests give three events in the same order: one success, then two failures. A
    // refused request throws nothing and leaves the loaded scene in place.
    scenes->LoadScene("Assets/Pellago/Scenes/GamePlay.scene", &token);
    scenes->LoadScene("Assets/Pellago/Scenes/GamePlay.scene", &token);  // already loaded
    scenes->LoadScene("GamePlay", &token);                              // not a scene asset name
    harness->Frame();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].id, FrameworkEvent::LoadSceneSuccess);
    EXPECT_EQ(seen[0].userData, &token);
    EXPECT_EQ(seen[1].id, FrameworkEvent::LoadSceneFailure);
    EXPECT_EQ(seen[2].id, FrameworkEvent::LoadSceneFailure);
    EXPECT_EQ(scenes->GetLoadedSceneAssetNames(),
              (std::vector<std::string>{"Assets/Pellago/Scenes/GamePlay.scene"}));
    // Drops the scene events, so the count of 2 below covers only the table reads.
    seen.clear();

    auto* tables = GameFramework::GetModule<DataTableComponent>();
    EXPECT_THROW(tables->CreateDataTable("Unknown"), std::invalid_argument);
    // A row type must be registered before a table of it can be made; the same call with an
    // unregistered type throws.
    tables->AddRowType("Level");
    // A table is known by type and name together, so a second "Level" named "Hard" is refused.
    DataTableBase* table = tables->CreateDataTable("Level", "Hard");
    EXPECT_THROW(tables->CreateDataTable("Level", "Hard"), std::invalid_argument);
    // The line starting with # and the blank line are skipped; the other two are split at the tab
    // into text fields, giving {"1", "500"} and {"2", "1200"}.
    WriteAsset("Pellago/DataTables/Level_Hard.txt", "# id\tgoal\n1\t500\n\n2\t1200\n");
    table->ReadData("Assets/Pellago/DataTables/Level_Hard.txt", 100, &token);
    // Reads into the same table. The failure is reported by event, and the two rows from the first
    // read remain.
    table->ReadData("Assets/Pellago/DataTables/None.txt", 100, &token);
    harness->Frame();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, FrameworkEvent::LoadDataTableSuccess);
    EXPECT_EQ(seen[1].id, FrameworkEvent::LoadDataTableFailure);
    EXPECT_EQ(table->Rows(), (std::vector<std::vector<std::string>>{{"1", "500"}, {"2", "1200"}}));
    EXPECT_EQ(table->LastPriority(), 100);
}

}  // namespace
}  // namespace numerge::platform::testing
