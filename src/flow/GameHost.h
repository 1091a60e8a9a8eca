#pragma once
// Starts and stops the whole game on whatever backend runs the frames: the folders, the assets, the
// simulated ad network's answer, the random seed and the display language; the forms; the framework
// modules through MyGameEntry; the procedure chain from AppStartup. Used by numerge-cli, the desktop
// game and the tests.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <memory>

#include "flow/MyGameEntry.h"
#include "platform/framework/Language.h"
#include "screens/CanvasAdaptive.h"

namespace numerge::flow {

struct GameOptions {
    // Stands in for the per-user preference path (the save file is then
    // dataDir/LocalFile/dataFile/GlobalMgr.txt); empty leaves the backend's folder.
    std::string dataDir;
    // Seeds the random source; without it the source seeds itself from the cryptographic source.
    std::optional<uint32_t> seed;
    // A language name ("French", "ChineseTraditional") or a locale tag ("fr_FR"); empty keeps the
    // device's language.
    std::string language;
    // How the simulated ad network answers: "fill", "nofill" or "unverified".
    std::string ads = "fill";
    // Whether simulated advertising shows while the player has not chosen in the menu (numerge-cli
    // and the tests: shown; the desktop window: not), and whether it shows this run whatever was
    // chosen (the window's --ads).
    bool adsShownByDefault = true;
    bool showAds = false;
    // The game plays the per-user data folder: settings and statistics go to the per-user config
    // folder (older ones beside the save are moved there once). Off, they stay in the data folder.
    bool desktopFolders = false;
    // The folder that holds "Pellago/"; empty leaves the backend's assets.
    std::string assetsDir;
};

class GameHost {
public:
    explicit GameHost(GameOptions options);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Checks the options and the cipher key settings; throws std::invalid_argument naming the bad one.
    static void Validate(const GameOptions& options);
    // The language an option names; nothing for a name that is neither a language nor a locale.
    static std::optional<platform::Language> ParseLanguage(const std::string& nameOrLocale);
    static bool IsAdsMode(const std::string& mode);

    // Sets everything up; the chain starts at the end of the next frame. Throws std::invalid_argument
    // for bad options and std::logic_error when already booted.
    void Boot();
    // Runs frames until a form is open (true) or `limitFrames` frames have run without one (false).
    bool RunUntilFirstForm(const std::function<void()>& frame, int limitFrames);
    // Saves every data manager once (through the engine's shutdown), leaves the procedures and
    // releases the framework. Safe to call twice; the destructor calls it.
    void Shutdown();

    bool IsBooted() const { return m_booted; }
    // The canvas of the forms, kept fitted to the screen's ratio every frame; the backend scales by it.
    const screens::CanvasObject& Canvas() const { return m_canvasObject; }
    const GameOptions& Options() const { return m_options; }

    // The shutdown save: every registered data manager, once the saved game has been restored
    // (before that there is nothing of the player's to write, and a save could only lose data).
    static void SaveAtShutdown();
    // Registers the game's data managers with the pool and every form with the form manager.
    static void RegisterForms();

private:
    GameOptions m_options;
    MyGameEntry m_entry;
    screens::CanvasObject m_canvasObject;
    std::unique_ptr<screens::CanvasAdaptive> m_canvas;
    std::unique_ptr<time::TimeModule> m_timeModule;
    int m_canvasUpdater = -1;
    bool m_booted = false;
    bool m_shutDown = false;
    int m_shutdownListener = -1;
};

}  // namespace numerge::flow
