#pragma once
// Helpers of the flow tests: a folder of assets a test can fill (real layouts and dictionaries copied
// from the source tree, or its own), a log capture, and a few record readers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UIForm.h"
#include "platform/headless/Harness.h"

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

}  // namespace numerge::flow::testing
