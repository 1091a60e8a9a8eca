#pragma once
// A fresh platform per test: the headless harness on its own asset folder, so each test can write
// the layouts it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UIForm.h"
#include "platform/headless/Harness.h"

namespace numerge::platform::testing {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_assets = std::filesystem::temp_directory_path() /
                   ("numerge-assets-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_assets / "Pellago/UI");
        HarnessOptions o;
        o.assetsDir = m_assets.string();
        harness = std::make_unique<Harness>(o);
    }
    void TearDown() override {
        harness.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_assets, ec);
    }

    void WriteLayout(const std::string& form, const std::string& json) {
        std::ofstream(m_assets / "Pellago/UI" / (form + ".json")) << json;
    }

    // Game seconds since start, for recording when things happened.
    static double Now() { return static_cast<double>(Engine::GameTimeMicros()) / 1e6; }

    std::unique_ptr<Harness> harness;

private:
    std::filesystem::path m_assets;
};

}  // namespace numerge::platform::testing
