// The game in a window (SDL2). `numerge --help` lists the options; with --screenshot it runs offscreen.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "Desktop.h"
#include "automation/GameReplay.h"
#include "automation/ScriptRunner.h"
#include "core/GlobalMgr.h"
#include "flow/GameHost.h"
#include "flow/MyGameEntry.h"
#include "platform/engine/Replay.h"

namespace {

using numerge::app::DesktopGame;
using numerge::app::DesktopOptions;
using numerge::app::RememberedWindow;

constexpr const char* kMutedSetting = "Sound.Muted";

class Game : public DesktopGame {
public:
    void Boot(const DesktopOptions& o, numerge::app::PreparedGame& prepared) override {
        numerge::flow::GameOptions options = o.Game();
        // A desktop game shows no advertising unless the player asks for it (the menu, --ads).
        options.adsShownByDefault = false;
        options.showAds = o.adsGiven;
        // The per-user data folder: settings and statistics in the per-user config folder.
        options.desktopFolders = o.dataDir.empty() && o.replay.empty();
        const std::string& dataDir = prepared.dataDir;
        options.dataDir = dataDir;
        options.assetsDir = prepared.assetsDir;
        try {
            if (prepared.replay) {
                m_replay = std::move(prepared.replay);
                numerge::automation::PrepareReplay(m_replay->Header(), options, dataDir);
            }
            if (!o.record.empty()) numerge::automation::ChooseRecordingSeed(options);
        } catch (const numerge::platform::ReplayError& e) {
            throw std::invalid_argument(e.what());
        }
        m_host = std::make_unique<numerge::flow::GameHost>(options);
        m_host->Boot();
        try {
            if (!o.record.empty())
                m_recorder = std::make_unique<numerge::platform::ReplayRecorder>(
                    o.record, numerge::automation::RecordingHeader(options, dataDir),
                    numerge::automation::ReplayStateText);
        } catch (const numerge::platform::ReplayError& e) {
            throw std::invalid_argument(e.what());
        }
    }

    bool Replaying() const override { return m_replay != nullptr; }
    int ReplayStatus() const override { return m_replayStatus; }
    bool ReplayStep() override {
        if (!m_replay || m_replayStatus) return false;
        try {
            if (m_replay->Step()) return true;
        } catch (const numerge::platform::ReplayError& e) {
            // A replay that goes another way than the recorded run stops there.
            std::cerr << "numerge: " << e.what() << "\n";
            m_replayStatus = 2;
            return false;
        }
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
        if (m_recorder) {
            m_recorder->Finish();
            if (!m_recorder->Failure().empty()) std::cerr << "numerge: " << m_recorder->Failure() << "\n";
        }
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
    int m_replayStatus = 0;
};

}  // namespace

namespace {

// Standard error as it is, and a copy of what was written, for the message box of a start-up error.
class KeptErrors : public std::streambuf {
public:
    explicit KeptErrors(std::streambuf* to) : m_to(to) {}
    const std::string& Text() const { return m_kept; }

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        if (m_kept.size() < kKeep) m_kept.push_back(static_cast<char>(c));
        return m_to->sputc(static_cast<char>(c));
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (m_kept.size() < kKeep) m_kept.append(s, static_cast<size_t>(n));
        return m_to->sputn(s, n);
    }
    int sync() override { return m_to->pubsync(); }

private:
    static constexpr size_t kKeep = 8192;
    std::streambuf* m_to;
    std::string m_kept;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    KeptErrors kept(std::cerr.rdbuf());
    std::ostream err(&kept);
    std::string error;
    auto options = numerge::app::ParseCommandLine(args, error);
    int status = 2;
    if (!options) {
        numerge::app::BadOption("numerge", error, err);
    } else {
        Game game;
        status = numerge::app::RunDesktop(*options, game, std::cout, err);
    }
    err.flush();
    // Launched from the desktop, nobody reads standard error: a start-up error is shown as well.
    if (numerge::app::StartUpFailed(status) && !::isatty(STDERR_FILENO) &&
        (!options || options->screenshot.empty()))
        numerge::app::ShowStartUpError(kept.Text());
    return status;
}
