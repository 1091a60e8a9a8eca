// The game in a window (SDL2). `numerge --help` lists the options; with --screenshot it runs offscreen.
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Desktop.h"
#include "automation/GameReplay.h"
#include "automation/ScriptRunner.h"
#include "flow/GameHost.h"
#include "flow/MyGameEntry.h"
#include "platform/engine/Replay.h"

namespace {

using numerge::app::DesktopGame;
using numerge::app::DesktopOptions;
using numerge::app::RememberedWindow;

constexpr const char* kMutedSetting = "Sound.Muted";

numerge::flow::GameOptions GameOptionsOf(const DesktopOptions& o) {
    numerge::flow::GameOptions options;
    options.dataDir = o.dataDir;
    options.assetsDir = o.assetsDir;
    options.seed = o.seed;
    options.language = o.language;
    options.ads = o.ads;
    return options;
}

class Game : public DesktopGame {
public:
    void CheckOptions(const DesktopOptions& o) override {
        numerge::flow::GameHost::Validate(GameOptionsOf(o));
    }

    void Boot(const DesktopOptions& o, const std::string& dataDir, const std::string& assetsDir) override {
        numerge::flow::GameOptions options = GameOptionsOf(o);
        options.dataDir = dataDir;
        options.assetsDir = assetsDir;
        numerge::platform::ReplayHeader header;
        try {
            if (!o.replay.empty()) {
                m_replay = numerge::platform::ReplayPlayer::Load(o.replay);
                numerge::automation::PrepareReplay(m_replay->Header(), options, dataDir);
            }
            if (!o.record.empty()) header = numerge::automation::RecordingHeader(options, dataDir);
        } catch (const numerge::platform::ReplayError& e) {
            throw std::invalid_argument(e.what());
        }
        m_host = std::make_unique<numerge::flow::GameHost>(options);
        m_host->Boot();
        try {
            if (!o.record.empty())
                m_recorder = std::make_unique<numerge::platform::ReplayRecorder>(o.record, header);
        } catch (const numerge::platform::ReplayError& e) {
            throw std::invalid_argument(e.what());
        }
    }

    bool Replaying() const override { return m_replay != nullptr; }
    bool ReplayStep() override {
        if (!m_replay) return false;
        if (m_replay->Step()) return true;
        if (!m_replayEnded) {
            m_replayEnded = true;
            std::cerr << "numerge: the replay ends after frame " << m_replay->FramesPlayed()
                      << (m_replay->Complete() ? "" : " without its end (the run was cut short there)")
                      << "\n";
        }
        return false;
    }

    int RunScript(std::istream& in, const Frame& frame, std::ostream& out, std::ostream& err) override {
        numerge::automation::ScriptRunner runner(out, err, frame);
        return runner.Run(in);
    }

    void Shutdown() override {
        if (m_recorder) m_recorder->Finish();
        if (m_host) m_host->Shutdown();
    }

    bool LoadMuted() override {
        auto* settings = numerge::flow::MyGameEntry::Setting;
        return settings && settings->GetBool(kMutedSetting, false);
    }

    void SaveMuted(bool muted) override {
        if (auto* settings = numerge::flow::MyGameEntry::Setting) {
            settings->SetBool(kMutedSetting, muted);
            settings->Save();
        }
    }

    std::optional<RememberedWindow> LoadWindow() override {
        auto* settings = numerge::flow::MyGameEntry::Setting;
        if (!settings || !settings->HasSetting("Window.Width")) return std::nullopt;
        RememberedWindow w;
        w.x = settings->GetInt("Window.X", 0);
        w.y = settings->GetInt("Window.Y", 0);
        w.width = settings->GetInt("Window.Width", 0);
        w.height = settings->GetInt("Window.Height", 0);
        w.fullscreen = settings->GetBool("Window.Fullscreen", false);
        if (w.width <= 0 || w.height <= 0) return std::nullopt;  // a damaged value: the default window
        return w;
    }

    void SaveWindow(const RememberedWindow& w) override {
        if (auto* settings = numerge::flow::MyGameEntry::Setting) {
            settings->SetInt("Window.X", w.x);
            settings->SetInt("Window.Y", w.y);
            settings->SetInt("Window.Width", w.width);
            settings->SetInt("Window.Height", w.height);
            settings->SetBool("Window.Fullscreen", w.fullscreen);
            settings->Save();
        }
    }

private:
    std::unique_ptr<numerge::flow::GameHost> m_host;
    std::unique_ptr<numerge::platform::ReplayRecorder> m_recorder;
    std::unique_ptr<numerge::platform::ReplayPlayer> m_replay;
    bool m_replayEnded = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = numerge::app::ParseCommandLine(args, error);
    if (!options) {
        std::cerr << "numerge: " << error << "\n";
        return 2;
    }
    Game game;
    return numerge::app::RunDesktop(*options, game, std::cout, std::cerr);
}
