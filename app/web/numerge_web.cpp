// The game in a browser tab: the same game as the desktop window's, on the SDL backend, with the
// browser running the main loop (platform/web). The page (index.html, numerge-page.js) mounts the
// saved game's folder from the browser's storage before this starts, tells the game the browser's
// language, and calls the functions below for its tools and tests.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "automation/ScriptRunner.h"
#include "flow/GameHost.h"
#include "platform/engine/Engine.h"
#include "platform/sdl/Display.h"
#include "platform/sdl/GameWindow.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"
#include "platform/services/SafeFile.h"
#include "platform/web/WebLoop.h"

namespace {

using numerge::platform::Engine;
namespace sdl = numerge::platform::sdl;

constexpr const char* kAssets = "/assets";  // packed with the page
constexpr const char* kData = "/data";      // the browser's storage, mounted by the page

struct WebGame {
    std::unique_ptr<numerge::flow::GameHost> host;
    std::unique_ptr<sdl::GameWindow> window;
    std::unique_ptr<numerge::platform::web::WebLoop> loop;
    std::string lastState;
    std::string lastOutput;
};

WebGame& Game() {
    static WebGame* game = new WebGame;  // lives as long as the page
    return *game;
}

// One frame of 1/60 s, as numerge-cli's scripts run them.
void CommandFrame() {
    Engine::RunFrame(1'000'000 / 60);
}

}  // namespace

extern "C" {

// The same line of JSON as numerge-cli's `state` command.
EMSCRIPTEN_KEEPALIVE const char* numerge_state() {
    Game().lastState = numerge::automation::ScriptRunner::StateJson();
    return Game().lastState.c_str();
}

// Runs one numerge-cli script command; what it prints (and its error line, if any) comes back, the
// error first with "error: " before it.
EMSCRIPTEN_KEEPALIVE const char* numerge_command(const char* line) {
    std::ostringstream out, err;
    numerge::automation::ScriptRunner runner(out, err, CommandFrame);
    const auto outcome = runner.RunLine(line ? line : "");
    WebGame& game = Game();
    game.lastOutput = outcome == numerge::automation::ScriptRunner::Outcome::Failed
                          ? "error: " + err.str() + out.str()
                          : out.str();
    if (game.loop) game.loop->Wake();
    return game.lastOutput.c_str();
}

// The page was hidden (or is going away) or shown again: the game loses or gains focus at once,
// as a window switched away from does (losing it pauses the level and saves), with a frame run
// now, since a hidden tab may get no other.
EMSCRIPTEN_KEEPALIVE void numerge_page_hidden(int hidden) {
    Engine::PostFocus(hidden == 0);
    Engine::SetSuspended(hidden != 0);
    CommandFrame();
    if (Game().loop) Game().loop->Wake();
}

}  // extern "C"

// Every file the game writes (the save, the settings, the statistics, a damaged file kept aside)
// goes through the one safe write; the page stores each in the browser's storage at once.
EM_JS(void, StoreWrittenFile, (const char* path), {
    if (Module.numergeStore) Module.numergeStore(UTF8ToString(path));
});

int main() {
    numerge::platform::SetWrittenListener([](const std::string& path) { StoreWrittenFile(path.c_str()); });
    numerge::platform::Assets::SetRoot(kAssets);
    numerge::platform::AppPaths::SetPreferencePath(kData);
    numerge::flow::GameOptions options;
    options.dataDir = kData;
    options.assetsDir = kAssets;
    if (const char* seed = std::getenv("NUMERGE_SEED"))
        options.seed = static_cast<uint32_t>(std::strtoul(seed, nullptr, 10));
    // As in the desktop window, no simulated advertising unless the player asks for it (the menu,
    // or ?ads=MODE in the address).
    options.adsShownByDefault = false;
    if (const char* ads = std::getenv("NUMERGE_ADS")) {
        options.ads = ads;
        options.showAds = true;
    }

    sdl::WindowOptions wo;
    wo.width = std::atoi(std::getenv("NUMERGE_CANVAS_WIDTH") ? std::getenv("NUMERGE_CANVAS_WIDTH") : "0");
    wo.height = std::atoi(std::getenv("NUMERGE_CANVAS_HEIGHT") ? std::getenv("NUMERGE_CANVAS_HEIGHT") : "0");
    std::string error;
    auto display = sdl::Display::OpenWindow(wo, error);
    if (!display) {
        std::cerr << "numerge: " << error << "\n";
        return 1;
    }
    WebGame& game = Game();
    game.window = std::make_unique<sdl::GameWindow>(std::move(display), true);
    try {
        game.host = std::make_unique<numerge::flow::GameHost>(options);
        game.host->Boot();
    } catch (const std::exception& e) {
        std::cerr << "numerge: the game could not start: " << e.what() << "\n";
        return 1;
    }
    game.window->ShowWithFirstPicture();
    game.window->OpenSound();
    game.loop = std::make_unique<numerge::platform::web::WebLoop>(*game.window);
    game.loop->Start();
    return 0;
}
