#include "flow/GameHost.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "core/RandomHelper.h"
#include "core/Statistics.h"
#include "flow/AppStartup.h"
#include "flow/GamePlay.h"
#include "flow/GameSettings.h"
#include "flow/MenuUIForm.h"
#include "flow/ProcedureChangeScene.h"
#include "flow/ProcedureInitResources.h"
#include "flow/ProcedurePreload.h"
#include "flow/ProcedureSplash.h"
#include "flow/Shortcuts.h"
#include "persistence/DataManagerPool.h"
#include "persistence/DesTool.h"
#include "platform/engine/Arrangement.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Guard.h"
#include "platform/engine/UIManager.h"
#include "platform/framework/GameFramework.h"
#include "platform/services/Assets.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"
#include "screens/JsonLocallizationHelper.h"
#include "screens/RewardAdListeners.h"
#include "screens/ScreenForms.h"
#include "time/TimeModule.h"

namespace numerge::flow {

using platform::Language;

GameHost::GameHost(GameOptions options) : m_options(std::move(options)) {}

GameHost::~GameHost() {
    Shutdown();
}

std::optional<Language> GameHost::ParseLanguage(const std::string& nameOrLocale) {
    return platform::ParseLanguage(nameOrLocale);
}

bool GameHost::IsAdsMode(const std::string& mode) {
    return mode == "fill" || mode == "nofill" || mode == "unverified";
}

// Throws at the first bad option. An empty language passes, because it means the device's own; an
// empty ad answer does not, because it is none of the three accepted words.
void GameHost::Validate(const GameOptions& options) {
    if (!options.language.empty() && !ParseLanguage(options.language))
        throw std::invalid_argument("unknown language '" + options.language +
                                    "' (give a name such as English, French, ChineseTraditional, or a "
                                    "locale such as fr_FR)");
    if (!IsAdsMode(options.ads))
        throw std::invalid_argument("unknown ad answer '" + options.ads + "' (fill, nofill or unverified)");
    // A save under a key of the wrong length could be neither read nor written: refused before any
    // file is touched.
    persistence::CheckCipherKeySettings();
}

void GameHost::RegisterForms() {
    core::RegisterGameRecord();
    core::RegisterPlayUIForm();
    screens::RegisterScreenForms();
    RegisterMenuForms();
}

void GameHost::SaveAtShutdown() {
    persistence::DataManagerPool& pool = persistence::DataManagerPool::Instance();
    if (!pool.DataManagerDic()) return;
    // A revive video verified but not yet closed: the close will never be reported now, so the
    // revive is granted here, before the record is written.
    platform::Guarded("revive at shutdown", [] { screens::GrantVerifiedRevive(); });
    // Must stay after the revive above, or the granted revive would be missing from the written
    // record.
    pool.SaveData();
}

void GameHost::Boot() {
    if (m_booted) throw std::logic_error("The game is already booted.");
    Validate(m_options);

    if (!m_options.dataDir.empty()) platform::AppPaths::SetPreferencePath(m_options.dataDir);
    if (m_options.desktopFolders) {
        platform::AppPaths::UseDesktopFolders();
        for (const std::string& moved : platform::AppPaths::MoveIntoDesktopFolders())
            platform::Log::Info(moved + " moved from the data folder to " + platform::AppPaths::ConfigPath());
    }
    if (!m_options.assetsDir.empty()) platform::Assets::SetRoot(m_options.assetsDir);
    // A save made under another key is refused before anything reads it into the game.
    core::CheckSaveKey(platform::AppPaths::PreferencePath());
    platform::Config::Set("ads.mode", m_options.ads);
    if (m_options.seed) core::RandomHelper::SetSeed(*m_options.seed);

    RegisterForms();
    InstallShortcuts();
    platform::Arrangements::SetFollowScreen(true);  // landscape in windows wider than tall
    platform::UIManager::SetLocalizer([](const std::string& key) {
        if (MyGameEntry::Localization) return MyGameEntry::Localization->GetString(key);
        return std::string(platform::LocalizationComponent::kNoKeyPrefix) + key;
    });

    // The game's timer service steps with the frames and is reached through MyGameEntry.
    m_timeModule = std::make_unique<time::TimeModule>();
    m_timeModule->AttachToFrameLoop();
    m_entry.Start(m_timeModule.get());
    MyGameEntry::Localization->SetLocalizationHelper(std::make_unique<screens::JsonLocallizationHelper>());
    // The desktop's list of preferred languages is walked for one the game speaks.
    if (const Language device = platform::DeviceLanguage(AppStartup::IsSupportedLanguage);
        device != Language::Unspecified) {
        MyGameEntry::Localization->SetSystemLanguage(device);
        MyGameEntry::Localization->SetLanguage(device);
    }
    ApplyStoredSettings(!m_options.language.empty(), m_options.adsShownByDefault);
    if (m_options.showAds) platform::Config::Set(kAdsShownConfig, "true");
    if (!m_options.language.empty()) {
        Language language = *ParseLanguage(m_options.language);
        MyGameEntry::Localization->SetSystemLanguage(language);
        MyGameEntry::Localization->SetLanguage(language);
    }

    std::vector<std::unique_ptr<platform::ProcedureBase>> procedures;
    procedures.push_back(std::make_unique<AppStartup>());
    procedures.push_back(std::make_unique<ProcedureSplash>());
    procedures.push_back(std::make_unique<ProcedureInitResources>());
    procedures.push_back(std::make_unique<ProcedurePreload>());
    procedures.push_back(std::make_unique<ProcedureChangeScene>());
    procedures.push_back(std::make_unique<GamePlay>());
    MyGameEntry::Procedure->Initialize<AppStartup>(std::move(procedures));

    m_canvas = std::make_unique<screens::CanvasAdaptive>(m_canvasObject);
    m_canvasUpdater = platform::Engine::AddUpdater(platform::UpdatePhase::Procedure, [this](float, float) {
        if (m_canvas) m_canvas->Update();
    });

    // Closing the game must not lose the play since the last five-second save.
    m_shutdownListener = platform::Engine::AddShutdownListener([] {
        platform::Guarded("shutdown save", [] { SaveAtShutdown(); });
        core::Statistics::I().SaveIfChanged();
    });
    m_booted = true;
}

bool GameHost::RunUntilFirstForm(const std::function<void()>& frame, int limitFrames) {
    return platform::UIManager::RunUntilFirstForm(
        [&frame] {
            // The caller's frame has no result of its own, so the wrapper reports true each time.
            frame();
            return true;
        },
        limitFrames);
}

void GameHost::Shutdown() {
    if (!m_booted || m_shutDown) return;
    // Set before the work begins, so a call that arrives during the shutdown returns at once.
    m_shutDown = true;
    // The engine may have been shut down already by whoever runs the frames; it is then not asked
    // a second time.
    if (!platform::Engine::IsShutDown()) platform::Engine::Shutdown();
    // The procedures leave (GamePlay destroys the game-state machine, whose state closes its form),
    // then every framework module goes, last made first.
    platform::Guarded("game shutdown", [] { platform::GameFramework::Shutdown(); });
    MyGameEntry::Clear();
    // The updater goes before the canvas it uses.
    platform::Engine::RemoveUpdater(m_canvasUpdater);
    m_canvas.reset();
    m_timeModule.reset();
}

}  // namespace numerge::flow
