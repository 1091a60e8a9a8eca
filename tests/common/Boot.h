#pragma once
// The one way the fixtures start a new headless process: the harness (which forgets everything of
// the last process) on the fixture's asset and data folders, then, as the fixture asks, the game
// record restored into the data-manager pool from that folder and the play screen made known to the
// form manager. The whole game with its start-up chain goes through flow::GameHost on top of this.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "persistence/DataManagerPool.h"
#include "platform/headless/Harness.h"

namespace numerge::testing {

struct BootOptions {
    std::string assetsDir;     // empty: the source tree's assets
    std::string dataDir;       // empty: a temporary folder that goes with the harness
    bool keepDataDir = false;  // a temporary data folder outlives the harness
    bool gameRecord = false;   // the pool started and the game record restored from the data folder
    bool playScreen = false;   // "PlayUI" registered with the form manager
};

struct Booted {
    std::unique_ptr<platform::Harness> harness;
    core::GlobalMgr* mgr = nullptr;  // the restored record (with gameRecord)
};

inline Booted BootHeadless(const BootOptions& options = {}) {
    Booted booted;
    platform::HarnessOptions h;
    h.assetsDir = options.assetsDir;
    h.dataDir = options.dataDir;
    h.keepDataDir = options.keepDataDir;
    booted.harness = std::make_unique<platform::Harness>(h);
    if (options.gameRecord) {
        core::RegisterGameRecord();
        persistence::DataManagerPool::Instance().OnInit();
        booted.mgr = persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>();
        EXPECT_NE(booted.mgr, nullptr) << "the pool holds no game record";
    }
    if (options.playScreen) core::RegisterPlayUIForm();
    return booted;
}

}  // namespace numerge::testing
