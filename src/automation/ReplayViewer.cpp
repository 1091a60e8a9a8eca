/*
 * Drives a GameHost and a ReplayPlayer together so that any frame of a recording can be reached,
 * and measures the taps of the recording against the hint. Each way back goes through Restart,
 * which tears both down, clears the folder, reapplies the replay's header and boots anew; Step and
 * Seek then move forward through the player. The constructor reads the input frames and tap points
 * straight from the file, which serve the jumps between inputs and AnalyseTaps. AnalysisPage turns
 * the reports of AnalyseTaps into a table.
 */
#include "automation/ReplayViewer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "automation/GameReplay.h"
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "core/Solver.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"

namespace numerge::automation {

namespace {

core::PlayUIForm* PlayScreen() {
    // Null when there is no such form or it is of another class, which the callers test for.
    return dynamic_cast<core::PlayUIForm*>(platform::UIManager::GetUIForm("PlayUI"));
}

// The cell whose anchor lies nearest the point, when the point is on the board at all.
std::optional<core::BoardPos> CellAt(const core::PlayUIForm& play, float x, float y) {
    std::optional<core::BoardPos> best;
    float bestDistance = 0;
    for (int r = 0; r < core::kBoardRows; ++r)
        for (int c = 0; c < core::kBoardCols; ++c) {
            const platform::Vec2 a = play.CellAnchor(core::BoardPos{r, c});
            const float d = std::hypot(a.x - x, a.y - y);
            // The strict comparison keeps the first cell in row order when two anchors are equally
            // near.
            if (!best || d < bestDistance) {
                best = core::BoardPos{r, c};
                bestDistance = d;
            }
        }
    if (best && bestDistance > 90) return std::nullopt;  // half a cell and more away: not on the board
    return best;
}

std::string Cell(const std::optional<core::BoardPos>& p) {
    if (!p) return "—";
    return "(" + std::to_string(p->x) + ", " + std::to_string(p->y) + ")";
}

}  // namespace

ReplayViewer::ReplayViewer(std::string path, flow::GameOptions options, std::string dataDir)
    : m_path(std::move(path)), m_baseOptions(std::move(options)), m_dataDir(std::move(dataDir)) {
    // The inputs' frames, from the file's own lines ("tap FRAME X Y", "key FRAME ...").
    std::ifstream in(m_path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        const bool tap = line.rfind("tap ", 0) == 0, key = line.rfind("key ", 0) == 0;
        if (!tap && !key) continue;
        // Both prefixes are four characters long, so the rest begins with the frame number for a
        // tap and a key alike.
        std::istringstream words(line.substr(4));
        uint64_t frame = 0;
        float x = 0, y = 0;
        if (!(words >> frame)) continue;
        // Inputs of one frame make one stop: a tap and a key that both name frame 120 give a
        // single entry. Only the last entry is compared, which relies on the file listing its
        // inputs in frame order.
        if (m_inputFrames.empty() || m_inputFrames.back() != frame) m_inputFrames.push_back(frame);
        if (tap && words >> x >> y) m_taps.push_back(Tap{frame, x, y});
    }
}

ReplayViewer::~ReplayViewer() {
    // The game is shut down while the player and the other members still exist.
    if (m_host) m_host->Shutdown();
}

void ReplayViewer::Restart() {
    // The old game has to be shut down and gone before the process-wide state is reset, as it may
    // still use that state while it closes. On the first start there is nothing to tear down.
    if (m_host) {
        m_host->Shutdown();
        m_host.reset();
        // A new process as far as the game can tell; the backend keeps its window, drawing and sound.
        platform::ProcessReset::RunAll();
    }
    m_player.reset();
    std::error_code ec;
    // PrepareReplay refuses a folder that holds the game's files, and the run before this one left
    // some. A file that is not there is no error.
    for (const char* file : {"/LocalFile/dataFile/GlobalMgr.txt", "/Settings.json", "/Statistics.json"})
        std::filesystem::remove(m_dataDir + file, ec);
    m_player = LoadReplay(m_path);
    // A fresh copy each time, so that what PrepareReplay writes into the options does not pile up
    // in m_baseOptions.
    flow::GameOptions options = m_baseOptions;
    options.dataDir = m_dataDir;
    PrepareReplay(m_player->Header(), options, m_dataDir);
    // The host comes last: the options, configuration values and save that PrepareReplay sets have
    // to be in place when the game boots.
    m_host = std::make_unique<flow::GameHost>(options);
    m_host->Boot();
}

void ReplayViewer::Start() {
    Restart();
}

bool ReplayViewer::Step() {
    return m_player && m_player->Step();
}

void ReplayViewer::Seek(uint64_t frame) {
    // From frame 500, a seek to 300 restarts and plays 300 frames, while a seek to 800 plays 300
    // more. A seek to the current frame does nothing. Before the first Start there is no player,
    // so the game is booted here.
    if (!m_player || frame < m_player->FramesPlayed()) Restart();
    while (m_player->FramesPlayed() < frame && m_player->Step()) {
    }
}

uint64_t ReplayViewer::Frame() const {
    return m_player ? m_player->FramesPlayed() : 0;
}

uint64_t ReplayViewer::FrameCount() const {
    return m_player ? m_player->FrameCount() : 0;
}

uint64_t ReplayViewer::PreviousInput() const {
    // Relies on m_inputFrames ascending, as NextInput does. With inputs at 10, 40 and 90 and the
    // game at frame 40, the previous is 10 and the next 90; an input on the current frame is
    // neither.
    uint64_t previous = 0;
    for (uint64_t f : m_inputFrames)
        if (f < Frame()) previous = f;
    return previous;
}

uint64_t ReplayViewer::NextInput() const {
    for (uint64_t f : m_inputFrames)
        if (f > Frame()) return f;
    return FrameCount();
}

std::vector<ReplayViewer::TapReport> ReplayViewer::AnalyseTaps() {
    std::vector<TapReport> reports;
    Restart();
    for (const Tap& tap : m_taps) {
        // A tap that fell while the last move was still playing out lies behind the current frame,
        // so this seek restarts the game. Pointers into the game must therefore be fetched after
        // it, not kept from one round to the next.
        Seek(tap.frame - 1);  // the next frame delivers the tap
        // The seek stops early when the recording ends before the tap; the reports gathered so far
        // are returned.
        if (Frame() != tap.frame - 1) break;
        core::PlayUIForm* play = PlayScreen();
        const core::GlobalMgr* mgr = core::GlobalCtr::I().globalMgr;
        // While a move runs, or without a recorded board and queue, there is no position to
        // compare, so the tap is played without a report.
        if (!play || !mgr || play->IsHandleNode() || !mgr->Data().boradData || !mgr->Data().numberSolider) {
            Step();
            continue;
        }
        const std::optional<core::BoardPos> cell = CellAt(*play, tap.x, tap.y);
        // The position, the score and the hint are all taken before the tap's frame is played,
        // because that frame may already change them.
        core::SolverPosition before;
        before.board = *mgr->Data().boradData;
        before.queue.assign(mgr->Data().numberSolider->begin(), mgr->Data().numberSolider->end());
        before.level = mgr->Level();
        const int scoreBefore = mgr->Score();
        const core::Hint hint = play->FindHint();
        Step();
        // The form was at rest before the step, so a busy flag now means that this tap started a
        // move.
        if (!cell || !play->IsHandleNode()) continue;  // not a move on the board (a button, a dialog)
        TapReport r;
        r.frame = tap.frame;
        r.seconds = static_cast<double>(platform::Engine::RealTimeMicros()) / 1e6;
        r.tapped = *cell;
        r.hint = hint.tap;
        // Both taps on the same refills: what they are worth apart from the luck of the draws.
        const uint32_t seed = static_cast<uint32_t>(tap.frame);
        // One generator for each play: with a shared one, the draws of the first play would shift
        // those of the second. Seeding from the frame number makes the analysis give the same
        // worths each time.
        core::SeededRefill a(seed), b(seed);
        r.tappedWorth = core::PlayTap(before, *cell, a).score;
        // Without a hint the worth is 0, so GivenUp answers 0 as well.
        r.hintWorth = hint.tap ? core::PlayTap(before, *hint.tap, b).score : 0;
        // Plays on until the move has settled, so that the score difference below takes in its
        // whole chain. The screen is looked up anew for each frame, as it may close on the way.
        while (PlayScreen() && PlayScreen()->IsHandleNode() && Step()) {
        }
        r.scored = core::GlobalCtr::I().globalMgr->Score() - scoreBefore;
        reports.push_back(r);
    }
    return reports;
}

std::string AnalysisPage(const std::string& replayPath, const std::vector<ReplayViewer::TapReport>& taps) {
    std::ostringstream md;
    int scored = 0, givenUp = 0, matched = 0;
    for (const auto& t : taps) {
        scored += t.scored;
        givenUp += t.GivenUp();
        // The comparison adds 1 or 0. A tap without a hint does not count as matched.
        matched += t.hint && t.hint->x == t.tapped.x && t.hint->y == t.tapped.y;
    }
    md << "# Taps of " << std::filesystem::path(replayPath).filename().string() << "\n\n"
       << taps.size() << " taps on the board scored " << scored << "; " << matched
       << " were the hint's own choice, and the others gave up " << givenUp
       << " points against it. Worth: the tap, and the hint's tap, played out on the same board with "
          "the same refills (the chain included); given up: how much less the tap was worth.\n\n"
       << "| # | frame | time | tapped | scored | hint | worth | hint's worth | given up |\n"
       << "|---:|---:|---:|---|---:|---|---:|---:|---:|\n";
    for (size_t i = 0; i < taps.size(); ++i) {
        const auto& t = taps[i];
        // Whole seconds, cut rather than rounded: 125.9 s prints as 2:05. The fill character stays
        // set on the stream until changed, so it is put back to a blank after the two digits.
        const int s = static_cast<int>(t.seconds);
        md << "| " << i + 1 << " | " << t.frame << " | " << s / 60 << ":" << std::setw(2) << std::setfill('0')
           << s % 60 << std::setfill(' ') << " | " << Cell(t.tapped) << " | " << t.scored << " | "
           << Cell(t.hint) << " | " << t.tappedWorth << " | " << t.hintWorth << " | " << t.GivenUp()
           << " |\n";
    }
    return md.str();
}

}  // namespace numerge::automation
