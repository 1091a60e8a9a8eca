// The start-up chain: its order, the loaded flags and notifications, the one scene, the editor
// development path, and what happens when the dictionary or the save cannot be read.
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "flow/AppStartup.h"
#include "flow/GamePlay.h"
#include "flow/MyProperties.h"
#include "flow/ProcedureChangeScene.h"
#include "flow/ProcedureInitResources.h"
#include "flow/ProcedurePreload.h"
#include "flow/ProcedureSplash.h"
#include "platform/framework/FsmComponent.h"
#include "time/TimeModule.h"

namespace numerge::flow::testing {
namespace {

using platform::FrameworkEvent;
using platform::Language;
using platform::LogCapture;
using platform::LogLevel;

// The preload keys its loaded flag by this full asset path, so it has to match character for
// character: the flag map is compared with it whole, and at() throws on a key that is absent.
const std::string kEnglishDictionary = "Assets/Pellago/Localization/English/Dictionaries/Default.json";

class StartupTest : public GameTest {
protected:
    // The name comes from the object behind the pointer, not from the pointer's declared type, so
    // each step of the chain reads as its own class. "-" stands for no current procedure, which
    // lets a failed comparison print instead of crashing on null.
    static std::string Current() {
        auto* p = MyGameEntry::Procedure->CurrentProcedure();
        return p ? platform::ShortTypeName(typeid(*p)) : "-";
    }
    // Pins the language, because the tests compare against the English dictionary's path and
    // texts.
    GameOptions English() {
        GameOptions o;
        o.language = "English";
        return o;
    }
};

TEST_F(StartupTest, ProceduresRunInOrderOneSwitchPerUpdate) {
    Boot(English());
    EXPECT_EQ(MyGameEntry::Procedure->Machine()->StateCount(), 6u);
    std::vector<std::string> seen;
    // Eight frames cover six procedures: ProcedureInitResources holds for two, and the last frame
    // shows that GamePlay stays current instead of switching again.
    for (int i = 0; i < 8; ++i) {
        harness->Frame();
        seen.push_back(Current());
    }
    // The resources complete on the frame after they were asked for (their callback is a delayed call).
    EXPECT_EQ(seen, (std::vector<std::string>{"AppStartup", "ProcedureSplash", "ProcedureInitResources",
                                              "ProcedureInitResources", "ProcedurePreload",
                                              "ProcedureChangeScene", "GamePlay", "GamePlay"}));
    // The machine's data holds the short scene name, while the scene component lists the full
    // asset path. The entry is still there once the chain has ended.
    EXPECT_EQ(MyGameEntry::Procedure->Machine()->GetData<std::string>("NextSceneName"), "GamePlay");
    EXPECT_EQ(MyGameEntry::Scene->GetLoadedSceneAssetNames(),
              std::vector<std::string>{"Assets/Pellago/Scenes/GamePlay.scene"});
    EXPECT_EQ(MyProperties::Instance().LoadedNotifications(), 1);
    EXPECT_EQ(MyProperties::Instance().DataTable(), MyGameEntry::DataTable);
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"GuideUI"});  // a new player
    // The preload and the scene change no longer listen.
    for (FrameworkEvent id : {FrameworkEvent::LoadDictionarySuccess, FrameworkEvent::LoadDictionaryFailure,
                              FrameworkEvent::LoadDataTableSuccess, FrameworkEvent::LoadDataTableFailure,
                              FrameworkEvent::LoadSceneSuccess})
        EXPECT_EQ(MyGameEntry::Event->Count(id), 0u);
}

TEST_F(StartupTest, PreloadWaitsForItsOwnDictionaryNotificationOnly) {
    Boot(English());
    // Frame five is the first on which the preload is current: its dictionary has been asked for,
    // but the answer has not been handled yet. One frame more and the chain would have moved on.
    for (int i = 0; i < 5; ++i) harness->Frame();
    ASSERT_EQ(Current(), "ProcedurePreload");
    auto* preload = MyGameEntry::Procedure->GetProcedure<ProcedurePreload>();
    // With no data tables listed, the dictionary is the only thing the preload waits for, hence a
    // flag map with a single entry.
    EXPECT_TRUE(ProcedurePreload::DataTableNames.empty());
    EXPECT_EQ(preload->m_LoadedFlag, (std::map<std::string, bool>{{kEnglishDictionary, false}}));
    EXPECT_EQ(Mgr(), nullptr);  // the save is restored only after the dictionary

    // A load started elsewhere, for the same asset: not ours.
    int other = 0;
    // Id and asset name equal those of the real notification; only userData differs, so the flag
    // can stay false only if the preload compares userData too.
    platform::FrameworkEventArgs foreign;
    foreign.id = FrameworkEvent::LoadDictionarySuccess;
    foreign.assetName = kEnglishDictionary;
    foreign.userData = &other;
    MyGameEntry::Event->FireNow(foreign);
    EXPECT_FALSE(preload->m_LoadedFlag.at(kEnglishDictionary));

    harness->Frame();  // our notification arrives and the chain moves on in the same update
    EXPECT_EQ(Current(), "ProcedureChangeScene");
    EXPECT_NE(Mgr(), nullptr);
    EXPECT_EQ(MyGameEntry::Localization->GetString("Start.Play"), "Play");
}

TEST_F(StartupTest, ModulesAreFetchedInRegistryOrder) {
    Boot(English());
    EXPECT_EQ(platform::GameFramework::ModuleNames(),
              (std::vector<std::string>{"Base", "DataNode", "DataTable", "Debugger", "Download", "Entity",
                                        "Event", "Fsm", "Localization", "Network", "ObjectPool", "Procedure",
                                        "Resource", "Scene", "Setting", "Sound", "UI", "WebRequest"}));
    // The cast to void* gives these unrelated pointer types one common type, which the braced list
    // needs.
    for (void* module : {static_cast<void*>(MyGameEntry::Base), static_cast<void*>(MyGameEntry::DataNode),
                         static_cast<void*>(MyGameEntry::Debugger), static_cast<void*>(MyGameEntry::Download),
                         static_cast<void*>(MyGameEntry::Entity), static_cast<void*>(MyGameEntry::Network),
                         static_cast<void*>(MyGameEntry::ObjectPool), static_cast<void*>(MyGameEntry::Sound),
                         static_cast<void*>(MyGameEntry::WebRequest)})
        EXPECT_NE(module, nullptr);
    // Then the game's own timer service, stepping with the frames.
    ASSERT_NE(MyGameEntry::TimeModule, nullptr);
    EXPECT_TRUE(MyGameEntry::TimeModule->IsAttached());
}

TEST_F(StartupTest, TheFormsCanvasFollowsTheWindowShape) {
    Boot(English());
    ASSERT_TRUE(ToFirstForm());
    using Mode = screens::AspectRatioFitter::AspectMode;
    // Asserted, not merely expected, because the lines below dereference the optional.
    ASSERT_TRUE(host->Canvas().fitter.has_value());
    EXPECT_EQ(host->Canvas().fitter->aspectMode, Mode::WidthControlsHeight);
    LogCapture log;
    platform::Engine::SetScreenSize({1920, 1080});  // the window is made landscape
    harness->Frame();
    EXPECT_EQ(host->Canvas().fitter->aspectMode, Mode::HeightControlsWidth);
    EXPECT_FLOAT_EQ(host->Canvas().scaler.matchWidthOrHeight, 1.0f);
    // The fitter follows on the very next frame, but the log line comes later, within the
    // following second. The closing brace in the searched text pins the end of the height, so
    // 10800 would not match.
    EXPECT_FALSE(log.Contains(LogLevel::Info, "scaleWidth=1920, scaleHeight=1080}"));
    harness->Advance(1.0);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "scaleWidth=1920, scaleHeight=1080}"));
}

TEST_F(StartupTest, EditorModeStoresTheEditorLanguageAndSkipsTheResourceInitialisation) {
    Boot(English());
    // Set after Boot but before the first frame, while the chain has not yet moved past
    // AppStartup. French differs from the English of the boot options, so the stored language and
    // the active one can be told apart.
    MyGameEntry::Base->SetEditorResourceMode(true);
    MyGameEntry::Base->SetEditorLanguage(Language::French);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        harness->Frame();
        seen.push_back(Current());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"AppStartup", "ProcedureSplash", "ProcedurePreload"}));
    // The default of -1 makes a setting that was never written fail here.
    EXPECT_EQ(MyGameEntry::Setting->GetInt("Setting.Language", -1), 18);
    EXPECT_TRUE(fs::exists(MyGameEntry::Setting->FilePath()));
    // The language and the variant are left as they were.
    EXPECT_EQ(MyGameEntry::Localization->GetLanguage(), Language::English);
    EXPECT_EQ(MyGameEntry::Resource->CurrentVariant(), "");
    EXPECT_TRUE(ToFirstForm());
}

TEST_F(StartupTest, AFailedDictionaryFallsBackToEnglishThenToNone) {
    // A null text means different things in the two columns: own removes the file, english leaves
    // it alone. That is why removing the English file needs a flag of its own.
    struct Case {
        const char* what;
        const char* language;
        const char* own;      // text of the language's own dictionary, or null for none
        const char* english;  // text of the English dictionary, or null to keep the real one
        bool removeEnglish;
        int errors;
        const char* play;  // what the start screen's play key reads
    };
    // Well-formed JSON apart from the repeated key. The expected "Play" shows that neither French
    // text survives from the refused dictionary.
    const char* dup = R"([{"language":"French","dic":{"Start.Play":"Jouer","Start.Play":"Encore"}}])";
    // Each dictionary that fails logs one error: French then English gives 2, while a game already
    // in English has nothing further to fall back to and stops at 1.
    const Case cases[] = {
        {"French missing", "French", nullptr, nullptr, false, 1, "Play"},
        {"French not JSON", "French", "{oops", nullptr, false, 1, "Play"},
        {"French repeats a key", "French", dup, nullptr, false, 1, "Play"},
        {"French and English missing", "French", nullptr, nullptr, true, 2, "<NoKey>Start.Play"},
        {"English missing", "English", nullptr, nullptr, true, 1, "<NoKey>Start.Play"},
        {"English not JSON", "English", nullptr, "[", false, 1, "<NoKey>Start.Play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssetsDir local;
        if (c.own)
            local.WriteDictionary(c.language, c.own);
        else
            local.RemoveDictionary(c.language);
        // Must come after the step above. In "English not JSON" own is null, so the English file
        // is first removed and then written again here as "[".
        if (c.english) local.WriteDictionary("English", c.english);
        if (c.removeEnglish) local.RemoveDictionary("English");
        GameOptions o;
        o.language = c.language;
        o.assetsDir = local.Str();
        LogCapture log;
        Boot(o);
        ASSERT_TRUE(ToFirstForm());  // the game always starts
        int dictionaryErrors = 0;
        for (const auto& line : log.Texts(LogLevel::Error))
            if (line.find("dictionary") != std::string::npos) ++dictionaryErrors;
        EXPECT_EQ(dictionaryErrors, c.errors);
        EXPECT_EQ(platform::UIManager::Localize("Start.Play"), c.play);
        // Holds for the French rows as well: the fallback changes the active language, even when
        // the English dictionary then fails too.
        EXPECT_EQ(MyGameEntry::Localization->GetLanguage(), Language::English);
        // Ends this game before local, the folder it was started on, goes out of scope and the
        // next case boots.
        Stop();
    }
}

TEST_F(StartupTest, ADamagedSaveIsKeptAsideAndANewGameStarts) {
    // Written before Boot, so that start-up finds it in place of a real save.
    WriteFile(SaveFile(), "this is not a save");
    LogCapture log;
    Boot(English());
    ASSERT_TRUE(ToFirstForm());
    EXPECT_GT(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"GuideUI"});
    EXPECT_EQ(Mgr()->Level(), 1);
    Stop();
    // What the damaged file held is still there beside the new save.
    bool kept = false;
    // Only the word "damaged" in the file name is relied on, not the exact name. Once a match is
    // found, kept stays true whatever other files follow.
    for (const auto& entry : fs::directory_iterator(fs::path(SaveFile()).parent_path()))
        if (entry.path().filename().string().find("damaged") != std::string::npos)
            kept = kept || ReadFile(entry.path()) == "this is not a save";
    EXPECT_TRUE(kept);
}

TEST_F(StartupTest, AMissingFirstLayoutIsReportedAndNoFormOpens) {
    std::error_code ec;
    // Passing ec selects the overload that reports a failure there instead of throwing.
    fs::remove(assets.Path() / "Pellago/UI/GuideUI.json", ec);
    LogCapture log;
    Boot(English());
    EXPECT_FALSE(ToFirstForm(60));
    // The error has to name the layout, so that the log tells which file is absent.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GuideUI"));
}

}  // namespace
}  // namespace numerge::flow::testing
