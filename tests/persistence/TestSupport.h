/*
 * Gives persistence tests a throwaway preference folder and byte-level file access. SetUp creates
 * the folder and hands its path to AppPaths, and the path helpers build their locations from that
 * same stored string. ReadRaw, WriteRaw and Entries go round the code under test, so a test can
 * plant a file before it is loaded and check the exact bytes written.
 */
#pragma once
// A fresh process for each persistence test: singletons dropped, settings cleared, and the preference
// path pointed at a new temporary folder (removed afterwards).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/services/Assets.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"

namespace numerge::persistence::testing {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteRaw(const std::string& path, const std::string& bytes) {
    // An ofstream does not create folders, so the parents must exist first.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Names of the entries of a folder, sorted.
inline std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception.
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class TempDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ProcessReset::RunAll();
        platform::Config::Clear();
        platform::Log::SetConsoleEnabled(false);
        std::string pattern = (fs::temp_directory_path() / "numerge-persistence-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so pattern holds the real path only
        // after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_pref = pattern;
        platform::AppPaths::SetPreferencePath(m_pref);
    }
    void TearDown() override {
        platform::ProcessReset::RunAll();
        platform::Config::Clear();
        // Folders a test made read-only must be writable again to be removed.
        std::error_code ec;
        // Each folder is made writable before the iterator steps into it.
        for (auto it = fs::recursive_directory_iterator(m_pref, ec); !ec && it != fs::end(it);
             it.increment(ec))
            if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0755);
        fs::remove_all(m_pref, ec);
    }

    const std::string& Pref() const { return m_pref; }
    std::string Root() const { return m_pref + "/LocalFile/"; }
    std::string DataFolder() const { return Root() + "dataFile/"; }
    std::string SavePath() const { return DataFolder() + "GlobalMgr.txt"; }

private:
    std::string m_pref;
};

}  // namespace numerge::persistence::testing
