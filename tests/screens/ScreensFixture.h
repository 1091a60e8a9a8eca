#pragma once
// The screens as a player meets them: a harness on a copy of the game's layouts, a restored (empty)
// game record, the screens' forms registered, the simulated ad network with short delays, and the
// shared ad timer counting down in real time as the game's main procedure does it. A tiny stand-in
// takes the play screen's place (see StandInPlayScreen).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/Boot.h"
#include "common/Probes.h"
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "persistence/DataManagerPool.h"
#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"
#include "platform/headless/Harness.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"
#include "screens/AdBridge.h"
#include "screens/FormListeners.h"
#include "screens/ScreenForms.h"
#include "util/Messenger.h"

namespace numerge::screens::testing {

// The play screen's side of the dialogs: a level clock that runs while the screen is not paused,
// the goal check when it runs out (victory dialog or fail dialog), and the answers to "NextLevel",
// "Restart" and "Revive" (the fail dialog closed, the clock given at least 30 s again).
class StandInPlayScreen : public platform::UIFormLogic {
public:
    void OnOpen(void*) override {
        m_decided = false;
        m_listeners.Add("NextLevel", util::Action<>::Of(this, "NextLevel", [this] {
                            ++nextLevels;
                            Mgr().SetTimer(180);
                            m_decided = false;
                        }));
        m_listeners.Add("Restart", util::Action<>::Of(this, "Restart", [this] {
                            ++restarts;
                            CloseFail();
                            Mgr().SetLevel(1);
                            Mgr().SetScore(0);
                            Mgr().SetTimer(180);
                            m_decided = false;
                        }));
        m_listeners.Add("Revive", util::Action<>::Of(this, "Revive", [this] {
                            ++revives;
                            CloseFail();
                            if (Mgr().Timer() < 30) Mgr().SetTimer(30);
                            m_decided = false;
                        }));
    }
    void OnClose(bool) override { m_listeners.RemoveAll(); }
    void OnUpdate(float elapseSeconds, float) override {
        if (m_decided) return;
        Mgr().SetTimer(Mgr().Timer() - elapseSeconds);
        if (Mgr().Timer() > 0) return;
        Mgr().SetTimer(0);
        m_decided = true;
        if (Mgr().Score() >= core::GlobalCtr::I().GolaScore())
            platform::UIManager::OpenUIForm("VictoryUI", "UIPop", true);
        else
            m_failId = platform::UIManager::OpenUIForm("FailUI", "UIPop", true);
    }

    int nextLevels = 0;
    int restarts = 0;
    int revives = 0;

private:
    static core::GlobalMgr& Mgr() { return *core::GlobalCtr::I().globalMgr; }
    void CloseFail() {
        if (m_failId && platform::UIManager::HasUIForm(m_failId)) platform::UIManager::CloseUIForm(m_failId);
        m_failId = 0;
    }
    FormListeners m_listeners;
    bool m_decided = false;
    int m_failId = 0;
};

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ProcessReset::RunAll();
        platform::Config::Clear();
        MakeAssets();
        numerge::testing::BootOptions options;
        options.assetsDir = m_assets.string();
        options.gameRecord = true;
        numerge::testing::Booted booted = numerge::testing::BootHeadless(options);
        harness = std::move(booted.harness);
        mgr = booted.mgr;
        ASSERT_NE(mgr, nullptr);
        RegisterScreenForms();
        if (standInPlayScreen)
            platform::UIManager::RegisterForm("PlayUI", [] { return std::make_unique<StandInPlayScreen>(); });
        // Short, fixed ad timings; each test may change them.
        platform::Config::Set("ads.load_delay", "0.5");
        platform::Config::Set("ads.show_delay", "0.1");
        platform::Config::Set("ads.video_seconds", "2");
        platform::Config::Set("ads.interstitial_seconds", "1");
        // The shared ad timer runs down in real seconds, as the game's main procedure does it.
        platform::Engine::AddUpdater(platform::UpdatePhase::Procedure,
                                     [](float, float real) { core::GlobalCtr::I().AdTimer -= real; });
        log = std::make_unique<platform::LogCapture>();
    }

    void TearDown() override {
        if (expectNoErrors && log)
            for (const std::string& line : log->Texts(platform::LogLevel::Error))
                ADD_FAILURE() << "error logged: " << line;
        if (HasFailure() && log)
            for (const auto& line : log->Lines()) std::cerr << "  log: " << line.text << "\n";
        log.reset();
        harness.reset();
        platform::ProcessReset::RunAll();
        platform::Config::Clear();
        std::error_code ec;
        std::filesystem::remove_all(m_assets, ec);
    }

    core::GlobalCtr& Ctr() { return core::GlobalCtr::I(); }
    platform::SimulatedAdNetwork& Sim() {
        platform::AdSdk::Instance();
        auto* sim = platform::SimulatedAdNetwork::Active();
        if (!sim) throw std::logic_error("the simulated ad network is not installed");
        return *sim;
    }

    int Open(const std::string& form, const std::string& group = "UIPop", bool pauseCovered = true) {
        return harness->OpenForm(form, group, pauseCovered);
    }
    bool IsOpen(const std::string& form) const { return platform::UIManager::GetUIForm(form) != nullptr; }
    template <class T>
    T* Form(const std::string& name) const {
        return dynamic_cast<T*>(platform::UIManager::GetUIForm(name));
    }
    std::string Text(const std::string& name) const { return harness->Text(name); }
    // The text of a child of a named node (a tile's number).
    std::string ChildText(const std::string& node, const std::string& child) const {
        platform::Node* n = harness->FindNode(node);
        if (!n) return "<no node " + node + ">";
        platform::Node* c = n->Find(child);
        return c ? c->GetText() : "<no child " + child + ">";
    }
    bool Interactable(const std::string& button) const {
        platform::Node* n = harness->FindNode(button);
        return n && n->Button() && n->Button()->interactable;
    }
    // Taps a button where the player sees it, once its dialog takes taps (one that came up by itself
    // waits a moment); true when that very button took the tap.
    bool Tap(const std::string& node) {
        WaitUntilArmed();
        platform::Node* target = harness->FindNode(node);
        return target && harness->TapNode(node) == target;
    }

    // Until every open form takes input, as a player waits for a dialog's buttons to light up.
    void WaitUntilArmed() {
        harness->AdvanceUntil(
            [] {
                for (platform::UIFormLogic* f : platform::UIManager::OpenForms())
                    if (!f->TakesInput()) return false;
                return true;
            },
            1.0);
    }
    double Now() const { return static_cast<double>(platform::Engine::GameTimeMicros()) / 1e6; }
    bool WaitFor(const std::function<bool()>& ready, double limit = 10) {
        return harness->AdvanceUntil(ready, limit);
    }
    bool VideoShowing() { return Sim().IsShowing(platform::AdKind::RewardVideo); }
    // From a pressed video button: the loading screen, the video on screen, then its end.
    // The game takes the network's callbacks at the start of the next frame.
    bool WatchVideoToTheEnd() {
        bool watched =
            WaitFor([this] { return VideoShowing(); }) && WaitFor([this] { return !VideoShowing(); });
        harness->Frame();
        return watched;
    }

    // Runs frame by frame and notes, for each probe, the time since `from` at which it first held.
    using Probe = numerge::testing::Probe;
    void Watch(const std::vector<Probe*>& probes, double from, double limit) {
        numerge::testing::WatchProbes(*harness, probes, from, limit);
    }

    // Counts broadcasts of argument-less messages (the listener stays until the next process).
    std::map<std::string, int>& Count(const std::vector<std::string>& names) {
        for (const auto& n : names)
            util::Messenger<>::AddListener(
                n, util::Action<>::Of(this, "count " + n, [this, n] { ++counted[n]; }));
        return counted;
    }

    std::unique_ptr<platform::Harness> harness;
    std::unique_ptr<platform::LogCapture> log;
    core::GlobalMgr* mgr = nullptr;
    std::map<std::string, int> counted;
    // False: the game's own play screen layout stays in the assets (the test registers its form).
    bool standInPlayScreen = true;
    // Tests of failures that the messenger reports (a grant with nobody to take it) clear this.
    bool expectNoErrors = true;

    static constexpr double kFrame = 1.0 / 60.0;

private:
    void MakeAssets() {
        static int counter = 0;
        namespace fs = std::filesystem;
        m_assets = fs::temp_directory_path() /
                   ("numerge-screens-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(m_assets / "Pellago" / "UI");
        for (const auto& entry :
             fs::directory_iterator(fs::path(NUMERGE_SOURCE_ASSETS_DIR) / "Pellago" / "UI"))
            if (entry.path().extension() == ".json")
                fs::copy_file(entry.path(), m_assets / "Pellago" / "UI" / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        if (!standInPlayScreen) return;
        std::ofstream out(m_assets / "Pellago" / "UI" / "PlayUI.json");
        out << R"({"name": "PlayUI", "size": [1080, 1920],
                   "children": [{"name": "btn_play", "size": [300, 120], "button": {"handler": "Play"}}]})";
    }
    std::filesystem::path m_assets;
};

}  // namespace numerge::screens::testing
