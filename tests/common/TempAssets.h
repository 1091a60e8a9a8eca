#pragma once
// A fresh headless platform on an asset folder of the test's own, so each test writes the layouts it
// needs; the folder goes with the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/Boot.h"

namespace numerge::testing {

class TempAssets {
public:
    explicit TempAssets(const std::string& tag) {
        m_path = std::filesystem::temp_directory_path() /
                 ("numerge-" + tag + "-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_path / "Pellago/UI");
    }
    ~TempAssets() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // A harness (a new process) whose assets are this folder.
    std::unique_ptr<platform::Harness> MakeHarness() const {
        BootOptions o;
        o.assetsDir = m_path.string();
        return BootHeadless(o).harness;
    }
    void WriteLayout(const std::string& form, const std::string& json) const {
        std::ofstream(m_path / "Pellago/UI" / (form + ".json")) << json;
    }

private:
    std::filesystem::path m_path;
};

}  // namespace numerge::testing
