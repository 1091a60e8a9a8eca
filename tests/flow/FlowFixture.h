#pragma once
// Helpers of the flow tests: a folder of assets a test can fill (real layouts and dictionaries copied
// from the source tree, or its own), a log capture, and a few record readers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/Boot.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "flow/GameHost.h"
#include "flow/MyGameEntry.h"
#include "persistence/DataManagerPool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"
#include "platform/headless/Harness.h"
#include "platform/services/Log.h"

namespace numerge::flow::testing {

namespace fs = std::filesystem;

inline fs::path SourceAssets() {
    return fs::path(NUMERGE_SOURCE_ASSETS_DIR);
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A temporary folder removed at the end of the test.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("numerge-flow-") + tag + "-" + std::to_string(::getpid()) + "-" +
                           (info ? std::string(info->test_suite_name()) + "." + info->name() : "x");
        for (char& c : name)
            if (c == '/') c = '_';
        m_path = fs::temp_directory_path() / name;
        std::error_code ec;
        fs::remove_all(m_path, ec);
        fs::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& Path() const { return m_path; }
    std::string Str() const { return m_path.string(); }

private:
    fs::path m_path;
};

// An assets folder: the real dictionaries and layouts by default, so a test changes only what it is
// about.
class AssetsDir : public TempDir {
public:
    explicit AssetsDir(bool copyReal = true) : TempDir("assets") {
        if (copyReal && fs::exists(SourceAssets() / "Pellago"))
            fs::copy(SourceAssets() / "Pellago", Path() / "Pellago", fs::copy_options::recursive);
        fs::create_directories(Path() / "Pellago/UI");
    }
    fs::path Dictionary(const std::string& language) const {
        return Path() / "Pellago/Localization" / language / "Dictionaries/Default.json";
    }
    void WriteDictionary(const std::string& language, const std::string& text) const {
        WriteFile(Dictionary(language), text);
    }
    void RemoveDictionary(const std::string& language) const {
        std::error_code ec;
        fs::remove(Dictionary(language), ec);
    }
    void WriteLayout(const std::string& form, const std::string& json) const {
        WriteFile(Path() / "Pellago/UI" / (form + ".json"), json);
    }
};

// The whole game on the headless backend: boot, run, shut down and start again on the same folder
// (a new process resuming from its save file).
class GameTest : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }

    // A new process: harness (which forgets everything of the last one), then the game host.
    void Boot(GameOptions options = {}) {
        Stop();
        if (options.dataDir.empty()) options.dataDir = data.Str();
        if (options.assetsDir.empty()) options.assetsDir = assets.Str();
        numerge::testing::BootOptions boot;
        boot.dataDir = options.dataDir;
        boot.assetsDir = options.assetsDir;
        boot.keepDataDir = true;
        harness = numerge::testing::BootHeadless(boot).harness;
        host = std::make_unique<GameHost>(options);
        host->Boot();
    }
    bool ToFirstForm(int limitFrames = 120) {
        return host->RunUntilFirstForm([this] { harness->Frame(); }, limitFrames);
    }
    // The first game's tutorial, tap by tap, and on to the start screen.
    void PassTutorial() {
        for (const char* step : {"FirstClick", "SecondClick", "ThirdClick"}) {
            ASSERT_TRUE(harness->Press(step)) << step;
            harness->Advance(1.2);
        }
        ASSERT_TRUE(harness->Press("StartGame"));
    }
    // The guide over the first play screen, step by step, until its mask goes.
    void PassGuide() {
        for (const char* step : {"NextStep2", "NextStep3", "NextStep4", "NextStep5", "HideGuideMask"})
            ASSERT_TRUE(harness->Press(step)) << step;
    }
    // Closing the game as the backend does, then forgetting the process.
    void Stop() {
        if (host) host->Shutdown();
        host.reset();
        harness.reset();
    }
    void Restart(GameOptions options = {}) { Boot(options); }
    // The process dies: no shutdown save (the engine forgets its listeners before the host stops).
    void Crash() {
        harness.reset();
        host.reset();
    }

    static core::PlayUIForm* Play() {
        return dynamic_cast<core::PlayUIForm*>(platform::UIManager::GetUIForm("PlayUI"));
    }
    static core::GlobalMgr* Mgr() {
        return persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>();
    }
    // Names of the open forms, top group first and top form first.
    static std::vector<std::string> OpenForms() {
        std::vector<std::string> names;
        for (platform::UIFormLogic* f : platform::UIManager::OpenForms()) names.push_back(f->Name());
        return names;
    }
    std::string SaveFile() const { return (data.Path() / "LocalFile/dataFile/GlobalMgr.txt").string(); }

    AssetsDir assets;
    TempDir data{"data"};
    std::unique_ptr<platform::Harness> harness;
    std::unique_ptr<GameHost> host;
};

// A cell where the head of the queue makes a group of three or more, found from what is shown.
inline std::optional<core::BoardPos> MergeCell(const core::PlayUIForm& form) {
    const core::PlayUIForm* play = &form;
    const int head = play->NumberQueue().front()->Value();
    auto value = [&](int r, int c) -> std::optional<int> {
        auto it = play->NodeMap().find(core::BoardPos{r, c});
        if (r < 0 || c < 0 || r >= core::kBoardRows || c >= core::kBoardCols || it == play->NodeMap().end())
            return std::nullopt;
        return it->second->Value();
    };
    for (int r = 0; r < core::kBoardRows; ++r)
        for (int c = 0; c < core::kBoardCols; ++c) {
            const int v = *value(r, c) + head;
            if (v <= 0) continue;
            // Flood fill over equal neighbours, with the tapped cell at its new value.
            std::vector<core::BoardPos> todo{{r, c}}, seen{{r, c}};
            while (!todo.empty()) {
                core::BoardPos p = todo.back();
                todo.pop_back();
                for (auto [dr, dc] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    core::BoardPos q{p.x + dr, p.y + dc};
                    auto qv = value(q.x, q.y);
                    if (!qv || *qv != v || (q.x == r && q.y == c)) continue;
                    if (std::find(seen.begin(), seen.end(), q) != seen.end()) continue;
                    seen.push_back(q);
                    todo.push_back(q);
                }
            }
            if (seen.size() >= 3) return core::BoardPos{r, c};
        }
    return std::nullopt;
}

}  // namespace numerge::flow::testing
