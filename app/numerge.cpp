// The game in a window (SDL2). `numerge --help` lists the options; with --screenshot it runs offscreen.
#include <unistd.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Desktop.h"
#include "automation/GameReplay.h"
#include "automation/ReplayViewer.h"
#include "automation/ScriptRunner.h"
#include "core/DailyPuzzle.h"
#include "core/GlobalMgr.h"
#include "flow/GameHost.h"
#include "flow/MyGameEntry.h"
#include "platform/engine/Arrangement.h"
#include "platform/engine/Node.h"
#include "platform/engine/Replay.h"
#include "platform/engine/UIManager.h"

namespace {

using numerge::app::DesktopGame;
using numerge::app::DesktopOptions;
using numerge::app::RememberedWindow;

constexpr const char* kMutedSetting = "Sound.Muted";

// Works in one of two ways, settled in Boot. For a replay m_viewer starts and steps the game, and
// m_host and m_recorder stay null; otherwise m_host holds the game, and m_recorder exists when the
// run is recorded. The replay methods therefore test m_viewer first.
class Game : public DesktopGame {
public:
    // A ReplayError from preparing or opening a replay or a recording leaves here as
    // std::invalid_argument. The host's own boot stands outside both try blocks, so what it throws
    // passes unchanged.
    void Boot(const DesktopOptions& o, numerge::app::PreparedGame& prepared) override {
        numerge::flow::GameOptions options = o.Game();
        // A desktop game shows no advertising unless the player asks for it (the menu, --ads).
        options.adsShownByDefault = false;
        options.showAds = o.adsGiven;
        // The per-user data folder: settings and statistics in the per-user config folder.
        options.desktopFolders = o.dataDir.empty() && o.replay.empty();
        // The folder settled by the preparation, which can differ from o.dataDir: a replay may run
        // in a temporary one.
        const std::string& dataDir = prepared.dataDir;
        options.dataDir = dataDir;
        options.assetsDir = prepared.assetsDir;
        try {
            if (prepared.replay) {
                prepared.replay.reset();  // read and checked; the viewer reads it again at each start
                // The viewer boots the game at the replay's start, and again for a seek backwards.
                m_viewer = std::make_unique<numerge::automation::ReplayViewer>(o.replay, options, dataDir);
                m_viewer->Start();
                return;
            }
            // The day's puzzle gets its recording path from PrepareDaily, which is also handed the
            // path given by --record; an ordinary run uses that path as it is. An empty path means
            // no recording.
            if (o.daily)
                m_record = numerge::automation::PrepareDaily(
                    options, prepared.dailyHome, o.daily->empty() ? numerge::app::TodayDate() : *o.daily,
                    o.record);
            else
                m_record = o.record;
            // Must come before the host is built: the game and the recording's header are both
            // made from these options, so they have to agree on the seed.
            if (!m_record.empty()) numerge::automation::ChooseRecordingSeed(options);
        } catch (const numerge::platform::ReplayError& e) {
            throw std::invalid_argument(e.what());
        }
        m_host = std::make_unique<numerge::flow::GameHost>(options);
        m_host->Boot();
        try {
            if (!m_record.empty())
                m_recorder = std::make_unique<numerge::platform::ReplayRecorder>(
                    m_record, numerge::automation::RecordingHeader(options, dataDir),
                    numerge::automation::ReplayStateText);
        } catch (const numerge::platform::ReplayError& e) {
            throw std::invalid_argument(e.what());
        }
    }

    bool Replaying() const override { return m_viewer != nullptr; }
    int ReplayStatus() const override { return m_replayStatus; }
    // Tells whether the replay goes on. False comes with status 0 at the plain end of the run and
    // with status 2 after an error; a paused replay returns true without taking a step.
    bool ReplayStep() override {
        if (!m_viewer || m_replayStatus) return false;
        ShowTimeline();
        if (m_paused) return true;  // the viewer holds the frame
        try {
            if (m_viewer->Step()) return true;
        } catch (const numerge::platform::ReplayError& e) {
            // A replay that goes another way than the recorded run stops there.
            std::cerr << "numerge: " << e.what() << "\n";
            // Stays set for good: later steps return false at once and the controls do nothing.
            m_replayStatus = 2;
            return false;
        }
        if (m_steered) {
            m_paused = true;  // a viewer who has moved about stays at the end
            return true;
        }
        // The end is told once, even when further steps are asked for.
        if (!m_replayEnded) {
            m_replayEnded = true;
            const auto* player = m_viewer->Player();
            std::cerr << "numerge: the replay ends after frame " << m_viewer->Frame()
                      << (player && player->Complete() ? ""
                                                       : " without its end (the run was cut short there)")
                      << "\n";
        }
        return false;
    }

    void ReplayControl(numerge::app::ReplayAsk ask, double at) override {
        if (!m_viewer || m_replayStatus) return;
        using numerge::app::ReplayAsk;
        // Set by every control, pausing included, so that ReplayStep holds the last frame instead
        // of reporting the end.
        m_steered = true;
        try {
            switch (ask) {
                // The one control that can set the replay running again; each seek below leaves it
                // paused at the frame it reached.
                case ReplayAsk::Pause:
                    m_paused = !m_paused;
                    break;
                case ReplayAsk::Back:
                    m_viewer->Seek(m_viewer->PreviousInput());
                    m_paused = true;
                    break;
                case ReplayAsk::Forward:
                    m_viewer->Seek(m_viewer->NextInput());
                    m_paused = true;
                    break;
                case ReplayAsk::Start:
                    m_viewer->Seek(0);
                    m_paused = true;
                    break;
                case ReplayAsk::End:
                    m_viewer->Seek(m_viewer->FrameCount());
                    m_paused = true;
                    break;
                case ReplayAsk::Timeline:
                    // `at` is a share of the whole run, cut down to a whole frame: 0.25 of 3600
                    // frames seeks to frame 900.
                    m_viewer->Seek(static_cast<uint64_t>(at * static_cast<double>(m_viewer->FrameCount())));
                    m_paused = true;
                    break;
            }
        } catch (const std::exception& e) {
            // A failed seek is handled like a failed step, and no standard exception leaves the
            // control.
            std::cerr << "numerge: " << e.what() << "\n";
            m_replayStatus = 2;
        }
        // Draws the new position at once rather than at the next step.
        ShowTimeline();
    }

    // The timeline along the bottom of the screen: where the replay stands in the whole run, drawn
    // over the game (a node of its own under the forms' root, which takes no taps and is no part of
    // the game's state). Made again after a seek backwards, which starts the game anew.
    void ShowTimeline() {
        if (!m_viewer || !m_timelineShown) return;
        namespace pf = numerge::platform;
        pf::Node* root = pf::UIManager::UIRoot();
        if (!root) return;
        const pf::Vec2 design = pf::Arrangements::DesignSize();
        pf::Node* bar = m_timeline.Get();
        if (!bar) {
            bar = root->CreateChild("replay_timeline");
            bar->AddImage(pf::Color{20, 24, 32, 200});
            pf::Node* fill = bar->CreateChild("replay_played");
            fill->AddImage(pf::Color{79, 209, 197, 255});
            pf::Node* label = bar->CreateChild("replay_clock");
            label->AddText().fontSize = 40;
            label->SetTextColor(pf::Color{245, 247, 250, 255});
            m_timeline = bar->Ref();
            // No real share comes within the threshold of -1, so a new bar passes the check below
            // and gets its sizes and text.
            m_shownShare = -1;
        }
        // Forms opened since the last call would stand after the bar; it is moved only when it is
        // no longer last.
        if (bar->Parent() == root && bar->SiblingIndex() != static_cast<int>(root->ChildCount()) - 1)
            bar->SetAsLastSibling();
        const float height = design.y * 0.06f;
        // A replay without frames counts as not begun, which avoids a division by zero.
        const double share = m_viewer->FrameCount() ? static_cast<double>(m_viewer->Frame()) /
                                                          static_cast<double>(m_viewer->FrameCount())
                                                    : 0.0;
        // Cuts the title down to its clock, such as "0:15 / 1:00" with any pause hint. The prefix
        // must stay the same text as in ReplayTitle.
        const std::string clock = ReplayTitle().substr(std::string("Numerge replay ").size());
        // Skips the layout while nothing visible changes. The share is compared with the one last
        // drawn, so small steps add up: in a run of 36000 frames the bar moves after about 18
        // frames, or sooner when the clock's second turns.
        if (std::abs(share - m_shownShare) < 0.0005 && clock == m_shownClock) return;
        m_shownShare = share;
        m_shownClock = clock;
        bar->SetSize({design.x, height});
        // Positions are those of centres, measured from the parent's centre. With a design height
        // of 1000 the bar is 60 high and lies 470 from the middle, so its outer edge meets the
        // screen's at 500.
        bar->SetLocalPosition({0, design.y / 2 - height / 2});
        pf::Node* fill = bar->FindChild("replay_played");
        const float played = static_cast<float>(design.x * share);
        fill->SetSize({played, height * 0.35f});
        // The centre moves with the width to keep the left edge in place: at a width of 1000 and a
        // share of 0.25 the fill is 250 wide, centred at -375, and reaches from -500 to -250.
        fill->SetLocalPosition({-design.x / 2 + played / 2, height * 0.3f});
        pf::Node* label = bar->FindChild("replay_clock");
        label->SetSize({design.x, height * 0.6f});
        label->SetLocalPosition({0, -height * 0.15f});
        label->SetText(clock);
    }

    void ShowReplayControls() override {
        m_timelineShown = true;
        ShowTimeline();
    }

    std::string ReplayTitle() const override {
        if (!m_viewer) return {};
        auto clock = [](uint64_t frame) {
            // Whole seconds, rounded down: frame 3900 gives 65 seconds, shown as "1:05" with the
            // seconds padded to two digits.
            const uint64_t s = frame / 60;  // frames of 1/60 s
            return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
        };
        return "Numerge replay " + clock(m_viewer->Frame()) + " / " + clock(m_viewer->FrameCount()) +
               (m_paused ? " (paused: Space plays, Left/Right by tap, Home/End)" : "");
    }

    int RunScript(std::istream& in, const Frame& frame, std::ostream& out, std::ostream& err) override {
        numerge::automation::ScriptRunner runner(out, err, frame);
        return runner.Run(in);
    }

    void Shutdown() override {
        if (m_recorder) {
            // Finish comes before the failure is asked for, so that trouble in ending the
            // recording is told too, and before the host is shut down.
            m_recorder->Finish();
            if (!m_recorder->Failure().empty()) std::cerr << "numerge: " << m_recorder->Failure() << "\n";
        }
        if (m_host) m_host->Shutdown();
        m_viewer.reset();
    }

    bool LoadMuted() override {
        // Without a settings object, or without a stored value, the sound counts as on.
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
        // The width stands for the whole group: without it no window was remembered, and the other
        // keys are not looked at.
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
            // All five values are set before the one Save.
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
    std::unique_ptr<numerge::automation::ReplayViewer> m_viewer;
    bool m_paused = false;
    bool m_steered = false;        // the viewer used a control: the end no longer closes the window
    bool m_timelineShown = false;  // in a window (an offscreen replay draws the game alone)
    // A reference instead of a bare pointer, because the node goes away when the viewer starts the
    // game anew.
    numerge::platform::NodeRef m_timeline;
    double m_shownShare = -1;
    std::string m_shownClock;
    bool m_replayEnded = false;
    // 0 until a step or a seek fails, then 2.
    int m_replayStatus = 0;
    std::string m_record;  // where the run is recorded (none: empty)
};

}  // namespace

namespace {

// Standard error as it is, and a copy of what was written, for the message box of a start-up error.
class KeptErrors : public std::streambuf {
public:
    // `to` is not owned and must outlive this buffer.
    explicit KeptErrors(std::streambuf* to) : m_to(to) {}
    const std::string& Text() const { return m_kept; }

protected:
    // No put area is ever set, so each character written singly arrives here and is passed on at
    // once.
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        if (m_kept.size() < kKeep) m_kept.push_back(static_cast<char>(c));
        return m_to->sputc(static_cast<char>(c));
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        // The limit is tested before the append, so a block that begins below it is kept whole:
        // 8000 kept bytes and a block of 500 make 8500, after which nothing more is kept. The
        // forwarding goes on regardless.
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
    // Shares the buffer of std::cerr without replacing it. Text written to `err` is kept for the
    // message box; what Game writes straight to std::cerr is not.
    KeptErrors kept(std::cerr.rdbuf());
    std::ostream err(&kept);
    std::string error;
    auto options = numerge::app::ParseCommandLine(args, error);
    // Stands when the arguments cannot be parsed; otherwise RunDesktop's result replaces it.
    int status = 2;
    if (!options) {
        numerge::app::BadOption("numerge", error, err);
    } else {
        // Lives in this block alone, so the game object is destroyed before the message box or the
        // restart below.
        Game game;
        status = numerge::app::RunDesktop(*options, game, std::cout, err);
    }
    err.flush();
    // Launched from the desktop, nobody reads standard error: a start-up error is shown as well.
    if (numerge::app::StartUpFailed(status) && !::isatty(STDERR_FILENO) &&
        (!options || options->screenshot.empty()))
        numerge::app::ShowStartUpError(kept.Text());
    // A failed run ends here even if the puzzle was asked for.
    if (status != 0 || !numerge::core::DailyRequested()) return status;
    // The start screen asked for the day's puzzle: the same program on the same folder, playing it.
    std::vector<std::string> again{argv[0]};
    // Carries over the options for the folder, the assets, the language, the settings, the window
    // and the sound. Others, such as --seed, --script, --record and --replay, are dropped:
    // "--data-dir d --seed 5" becomes "--data-dir d --daily".
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool keep =
            a == "--data-dir" || a == "--assets" || a == "--language" || a == "--windowed" || a == "--set";
        if (keep && i + 1 < args.size()) {
            again.push_back(a);
            // Steps over the value as well, so that it is not examined as an option itself.
            again.push_back(args[++i]);
        } else if (a == "--fullscreen" || a == "--mute" || a.rfind("--data-dir=", 0) == 0 ||
                   a.rfind("--language=", 0) == 0 || a.rfind("--windowed=", 0) == 0 ||
                   a.rfind("--set=", 0) == 0 || a.rfind("--assets=", 0) == 0) {
            again.push_back(a);
        }
    }
    again.push_back("--daily");
    std::vector<char*> list;
    // The pointers are taken once `again` is complete, as a later push_back could move the
    // strings.
    for (std::string& a : again) list.push_back(a.data());
    // execv needs a null pointer to end the list.
    list.push_back(nullptr);
    ::execv("/proc/self/exe", list.data());
    // Reached only when execv failed, since on success it does not return.
    std::cerr << "numerge: cannot start the puzzle of the day\n";
    return 1;
}
