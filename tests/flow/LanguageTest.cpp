// The display language: the seven supported languages with their dictionary folders and resource
// variants, everything else English; the desktop locale mapped onto the framework's numbering.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "core/PlayUIForm.h"
#include "flow/AppStartup.h"
#include "flow/AssetUtility.h"
#include "flow/ProcedurePreload.h"
#include "platform/framework/Language.h"

namespace numerge::flow::testing {
namespace {

using platform::Language;

// Walks the whole enum by number, from 0 to kLanguageCount - 1, and looks each value up in a table
// of seven rows. A value with a row must come back unchanged with that row's variant; a value
// without one must become English with en-us. For example 9 stays ChineseTraditional with zh-tw.
TEST(LanguageTableTest, SupportedLanguagesKeepTheirValueAndEveryOtherBecomesEnglish) {
    struct Row {
        int value;
        const char* name;
        const char* variant;
    };
    // The numbers pin the enum's values, so inserting or reordering an enumerator fails here. Four
    // of the languages share zh-cn with ChineseSimplified, so a variant alone doesn't tell which
    // language was chosen.
    const std::vector<Row> supported = {{8, "ChineseSimplified", "zh-cn"},
                                        {9, "ChineseTraditional", "zh-tw"},
                                        {14, "English", "en-us"},
                                        {18, "French", "zh-cn"},
                                        {20, "German", "zh-cn"},
                                        {27, "Japanese", "zh-cn"},
                                        {28, "Korean", "zh-cn"}};
    for (int v = 0; v < platform::kLanguageCount; ++v) {
        Language l = static_cast<Language>(v);
        Language chosen = AppStartup::SupportedOrEnglish(l);
        std::string variant = AppStartup::ResourceVariantFor(chosen);
        // English has a row of its own, so it is checked as supported and not as the fallback.
        bool isSupported = false;
        for (const Row& r : supported)
            if (r.value == v) {
                isSupported = true;
                EXPECT_EQ(platform::LanguageName(l), r.name);
                EXPECT_EQ(chosen, l);
                EXPECT_EQ(variant, r.variant) << r.name;
            }
        if (!isSupported) {
            EXPECT_EQ(chosen, Language::English) << platform::LanguageName(l);
            EXPECT_EQ(variant, "en-us");
        }
    }
}

// The rows cover the forms a locale name can take: with or without an encoding, with a modifier
// after @, and with a hyphen in place of the underscore.
TEST(LanguageTableTest, DesktopLocalesMapOntoTheFrameworkLanguages) {
    struct Row {
        const char* locale;
        Language language;
    };
    // The region decides between the two Chinese scripts and the two kinds of Portuguese. A
    // modifier counts only where it changes the language: @euro leaves es_ES Spanish, while @latin
    // moves sr_RS from Cyrillic to Latin. C, POSIX, an empty name and an unknown language all give
    // Unspecified, not English, which leaves the fallback to the caller.
    const Row rows[] = {
        {"en_US.UTF-8", Language::English},
        {"fr_FR.UTF-8", Language::French},
        {"de_AT", Language::German},
        {"ja_JP.eucJP", Language::Japanese},
        {"ko_KR.UTF-8", Language::Korean},
        {"zh_CN.UTF-8", Language::ChineseSimplified},
        {"zh_SG", Language::ChineseSimplified},
        {"zh_TW.Big5", Language::ChineseTraditional},
        {"zh_HK", Language::ChineseTraditional},
        {"zh-Hant", Language::ChineseTraditional},
        {"es_ES@euro", Language::Spanish},
        {"pt_BR", Language::PortugueseBrazil},
        {"pt_PT", Language::PortuguesePortugal},
        {"sr_RS@latin", Language::SerbianLatin},
        {"sr_RS", Language::SerbianCyrillic},
        {"nb_NO", Language::Norwegian},
        {"C", Language::Unspecified},
        {"POSIX", Language::Unspecified},
        {"", Language::Unspecified},
        {"xx_YY", Language::Unspecified},
    };
    for (const Row& r : rows) EXPECT_EQ(platform::LanguageFromLocale(r.locale), r.language) << r.locale;
    // Names are matched here without regard to case, and an unknown name gives nullopt instead of
    // a default language.
    EXPECT_EQ(platform::ParseLanguage("chinesetraditional"), Language::ChineseTraditional);
    EXPECT_EQ(platform::ParseLanguage("Klingon"), std::nullopt);
}

using Env = std::vector<std::pair<const char*, const char*>>;

// Sets the locale variables for one test and puts the old values back.
class LocaleEnv {
public:
    // All four variables are cleared before the case's own are set, so the locale of the machine
    // running the tests can't affect a result. Use only these four names in the values: others
    // would be set but not put back.
    explicit LocaleEnv(const Env& values) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            const char* old = std::getenv(name);
            // The old value is copied into a string because the pointer from getenv may no longer
            // hold once the environment is changed.
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        for (auto [name, value] : values) setenv(name, value, 1);
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    ~LocaleEnv() {
        for (auto& [name, value] : m_saved)
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
    }

private:
    // An empty optional means the variable was not set, which differs from one set to an empty
    // string.
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

// Without a filter, LC_ALL and LC_MESSAGES each win over LANG, and the first entry of LANGUAGE
// wins over LANG, so "ko:en" gives Korean on an English locale.
TEST(LanguageTableTest, TheDeviceLanguageIsTheUsersPreferredLocale) {
    struct Case {
        Env env;
        Language language;
    };
    const std::vector<Case> cases = {
        {{{"LANG", "fr_FR.UTF-8"}}, Language::French},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, Language::Japanese},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}}, Language::German},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ko:en"}}, Language::Korean},
        {{{"LANG", "C"}, {"LANGUAGE", "ko:en"}}, Language::Unspecified},  // the C locale ignores LANGUAGE
        {{}, Language::Unspecified},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so the old environment is back before the next case
        // saves it.
        LocaleEnv env(c.env);
        EXPECT_EQ(platform::DeviceLanguage(), c.language);
    }
}

// Given a filter, DeviceLanguage skips the entries it rejects: in "es:it:ja_JP:fr" Spanish and
// Italian are passed over, and Japanese is taken before French is reached. If the list has no
// match the locale itself is tried, and if that is rejected too the result is Unspecified. C.UTF-8
// counts as the C locale, so its list is ignored.
TEST(LanguageTableTest, TheWholeLanguageListIsWalkedForALanguageTheGameSpeaks) {
    struct Case {
        Env env;
        Language language;
    };
    const std::vector<Case> cases = {
        {{{"LANG", "pt_BR.UTF-8"}, {"LANGUAGE", "pt:de"}}, Language::German},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "es:it:ja_JP:fr"}}, Language::Japanese},
        {{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "pt:es"}}, Language::French},  // then the locale
        {{{"LANG", "es_ES.UTF-8"}, {"LANGUAGE", "pt"}}, Language::Unspecified},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, Language::Unspecified},
    };
    for (const Case& c : cases) {
        LocaleEnv env(c.env);
        EXPECT_EQ(platform::DeviceLanguage(AppStartup::IsSupportedLanguage), c.language);
    }
}

class LanguageTest : public GameTest {};

// Checks one choice of language at four points: the dictionary path, the preload's list of assets,
// the resource variant and the text finally shown.
TEST_F(LanguageTest, StartUpPicksTheDictionaryFolderAndTheVariantOfTheLanguage) {
    struct Case {
        const char* option;
        const char* folder;
        const char* variant;
        const char* play;  // the start screen's play text in that language
    };
    // In the last two rows folder, variant and text must all fall back to English together.
    const Case cases[] = {
        {"English", "English", "en-us", "Play"},
        {"ChineseSimplified", "ChineseSimplified", "zh-cn", "开始游戏"},
        {"ChineseTraditional", "ChineseTraditional", "zh-tw", "開始遊戲"},
        {"French", "French", "zh-cn", "Jouer"},
        {"German", "German", "zh-cn", "Spielen"},
        {"Japanese", "Japanese", "zh-cn", "プレイ"},
        {"Korean", "Korean", "zh-cn", "플레이"},
        {"Spanish", "English", "en-us", "Play"},
        {"ru_RU.UTF-8", "English", "en-us", "Play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        GameOptions o;
        o.language = c.option;
        Boot(o);
        // The preload's flags are read at this point, before ToFirstForm runs the start-up on to
        // the first screen.
        for (int i = 0; i < 5; ++i) harness->Frame();  // up to the preload
        auto* preload = MyGameEntry::Procedure->GetProcedure<ProcedurePreload>();
        std::string asset =
            std::string("Assets/Pellago/Localization/") + c.folder + "/Dictionaries/Default.json";
        EXPECT_EQ(AssetUtility::GetDictionaryAsset("Default", false), asset);
        // The map is keyed by asset path. Exactly one entry shows that the chosen language's
        // dictionary is the only asset listed.
        ASSERT_EQ(preload->m_LoadedFlag.size(), 1u);
        EXPECT_EQ(preload->m_LoadedFlag.begin()->first, asset);
        EXPECT_EQ(MyGameEntry::Resource->CurrentVariant(), c.variant);
        ASSERT_TRUE(ToFirstForm());
        EXPECT_EQ(platform::UIManager::Localize("Start.Play"), c.play);
        // The loop boots again within the same test, so this game has to end first.
        Stop();
    }
}

// Each start sets the locale before Boot, and the inner blocks put it back before the next start.
TEST_F(LanguageTest, WithoutAnOptionTheDeviceLanguageIsUsed) {
    {
        LocaleEnv env(Env{{"LANG", "de_DE.UTF-8"}});
        Boot();
        ASSERT_TRUE(ToFirstForm());
        EXPECT_EQ(MyGameEntry::Localization->GetLanguage(), Language::German);
        Stop();
    }
    {
        // Portuguese isn't supported, so the search goes on to the second entry of LANGUAGE.
        LocaleEnv env(Env{{"LANG", "pt_PT.UTF-8"}, {"LANGUAGE", "pt:de"}});
        Boot();
        ASSERT_TRUE(ToFirstForm());
        EXPECT_EQ(MyGameEntry::Localization->GetLanguage(), Language::German);
        EXPECT_EQ(platform::UIManager::Localize("Start.Play"), "Spielen");
        Stop();
    }
    // Spanish is unsupported and there is no list to search, so the game starts in English. It
    // does so right after two German starts, which shows that a detected language doesn't carry
    // over to the next start.
    LocaleEnv env(Env{{"LANG", "es_ES.UTF-8"}});
    Boot();
    ASSERT_TRUE(ToFirstForm());
    EXPECT_EQ(MyGameEntry::Localization->GetLanguage(), Language::English);
    EXPECT_EQ(MyGameEntry::Resource->CurrentVariant(), "en-us");
}

// The last argument picks the file type: true gives .bytes, false the text form. This dictionary
// call names its folder, unlike the shorter one used above, which takes it from the current
// language.
TEST(AssetNamesTest, DataTableAndSceneAssetNames) {
    platform::Harness harness;  // the game's folders go to a temporary folder
    EXPECT_EQ(AssetUtility::GetDataTableAsset("Level", false), "Assets/Pellago/DataTables/Level.txt");
    EXPECT_EQ(AssetUtility::GetDataTableAsset("Level", true), "Assets/Pellago/DataTables/Level.bytes");
    EXPECT_EQ(AssetUtility::GetDictionaryAsset("English", "Default", false),
              "Assets/Pellago/Localization/English/Dictionaries/Default.json");
    EXPECT_EQ(AssetUtility::GetSceneAsset("GamePlay"), "Assets/Pellago/Scenes/GamePlay.scene");
}

}  // namespace
}  // namespace numerge::flow::testing

namespace numerge::flow::testing {
namespace {

// Follows the undo button from locked to unlocked in four languages. While the lock is shown the
// label is hidden, so its text is checked only after a tap has lifted the lock.
TEST_F(LanguageTest, ThePlayScreenSpeaksTheLanguageAndTheUndoLockHidesTheUndoLabel) {
    // English and German share the same level text, so only the undo word tells those two rows
    // apart.
    const struct {
        const char* language;
        const char* level;
        const char* undo;
    } cases[] = {{"English", "Level 1", "Undo"},
                 {"French", "Niveau 1", "Annuler"},
                 {"German", "Level 1", "Rückgängig"},
                 {"ChineseTraditional", "第1關", "撤銷"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // PassTutorial, PassGuide and the expected level 1 all rely on a first start, which a save
        // from the previous pass would spoil.
        TempDir fresh("fresh");  // a first start in each language
        GameOptions o;
        o.language = c.language;
        o.seed = 5;
        o.dataDir = fresh.Str();
        Boot(o);
        ASSERT_TRUE(ToFirstForm());
        PassTutorial();
        ASSERT_TRUE(harness->Press("StartGame"));
        PassGuide();
        EXPECT_EQ(harness->Text("txt_level"), c.level);
        EXPECT_FALSE(harness->IsVisible("btn_lastStep_label"));
        EXPECT_TRUE(harness->IsVisible("img_lockLastStep"));
        auto* play = dynamic_cast<core::PlayUIForm*>(platform::UIManager::GetUIForm("PlayUI"));
        ASSERT_NE(play, nullptr);
        // The count badge stays readable: drawn above the lock, which lies only over the button.
        const platform::Node* lock = play->Find("img_lockLastStep");
        const platform::Node* badge = play->Find("txt_lastStep");
        EXPECT_TRUE(harness->IsVisible("txt_lastStep"));
        // Sibling indexes can be compared only under one parent, so this check has to hold for the
        // next one to mean anything. The higher index is drawn later, and so on top.
        EXPECT_EQ(lock->Parent(), badge->Parent());
        EXPECT_GT(badge->SiblingIndex(), lock->SiblingIndex());
        harness->Advance(1.0);
        ASSERT_NE(harness->Tap(play->CellAnchor({3, 3})), nullptr);  // a tap allows one undo: the lock lifts
        // The tap sets off work that runs over several frames; the lock and the label are read
        // once the board is at rest, with ten seconds as the limit.
        ASSERT_TRUE(harness->AdvanceUntil([play] { return !play->IsHandleNode(); }, 10.0));
        EXPECT_FALSE(harness->IsVisible("img_lockLastStep"));
        EXPECT_EQ(harness->Text("btn_lastStep_label"), c.undo);
        Stop();
    }
}

}  // namespace
}  // namespace numerge::flow::testing
