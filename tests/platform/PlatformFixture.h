#pragma once
// A fresh platform per test: the headless harness on its own asset folder, so each test can write
// the layouts it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/TempAssets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"
#include "platform/headless/Harness.h"
#include "platform/services/Log.h"

namespace numerge::platform::testing {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { harness = m_assets.MakeHarness(); }
    void TearDown() override { harness.reset(); }

    void WriteLayout(const std::string& form, const std::string& json) { m_assets.WriteLayout(form, json); }

    // Game seconds since start, for recording when things happened.
    static double Now() { return static_cast<double>(Engine::GameTimeMicros()) / 1e6; }

    std::unique_ptr<Harness> harness;

private:
    numerge::testing::TempAssets m_assets{"assets"};
};

}  // namespace numerge::platform::testing
