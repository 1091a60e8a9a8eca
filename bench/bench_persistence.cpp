// Saving and restoring a full game record: the JSON text, DES, hexadecimal and the atomic write with
// its flush to disk; and the way back at start-up. The cipher-only cases show what the disk costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/GlobalDataJson.h"
#include "core/GlobalMgr.h"
#include "persistence/DataManagerPool.h"
#include "persistence/DesTool.h"
#include "platform/engine/Engine.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace {

using namespace numerge;
namespace fs = std::filesystem;

// Serves both as the data saved and as the expected value after a restore, so it must return the
// same record on every call.
core::GlobalData FullRecord() {
    core::GlobalData d;
    d.score = 123456;
    d.maxMergeNum = 11;
    d.topScore = 654321;
    core::Board b{};
    // Cells run from 1 to 12 and none is zero; row 1, column 0 gives 1 + 7 % 12 = 8, and column 5
    // wraps round to 1.
    for (int r = 0; r < core::kBoardRows; ++r)
        for (int c = 0; c < core::kBoardCols; ++c) b[r][c] = 1 + (r * 7 + c) % 12;
    d.boradData = b;
    d.lastBoradData = b;
    // The two queues differ and hold negative entries, so the record also carries signs through
    // the text and back.
    d.numberSolider = core::Queue{1, 4, -1, 3, 5};
    d.lastNumberSolider = core::Queue{4, -1, 3, 5, -25};
    d.level = 8;
    d.fillNumSoliderDaoJu = d.daluanDaoJu = d.killSomeNumDaoJu = d.addFiveDaoJu = 3;
    d.killRowDaoJu = d.killColDaoJu = d.lastStepDaoJu = 2;
    d.canLastStep = true;
    d.isFirstGame = false;
    d.timer = 97.31667f;
    d.currentGolaScore = 5400;
    return d;
}

// A started game in a temporary data folder, removed at the end.
class Game {
public:
    // The order matters: state left by an earlier benchmark is reset first, then the folder is set
    // and the record registered, and only then does OnInit read what is saved there.
    Game() {
        platform::Log::SetConsoleEnabled(false);
        platform::ProcessReset::RunAll();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable string.
        std::string pattern = (fs::temp_directory_path() / "numerge-bench-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
        platform::AppPaths::SetPreferencePath(m_dir);
        core::RegisterGameRecord();
        persistence::DataManagerPool::Instance().OnInit();
        // This fills the model in memory only; nothing of it reaches the disk until SaveData runs.
        persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>()->Data() = FullRecord();
    }
    ~Game() {
        platform::ProcessReset::RunAll();
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor, which would end the program.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

private:
    std::string m_dir;
};

void BM_SaveFullRecord(benchmark::State& state) {
    Game game;
    auto& pool = persistence::DataManagerPool::Instance();
    for (auto _ : state) pool.SaveData();
}
BENCHMARK(BM_SaveFullRecord)->Unit(benchmark::kMicrosecond);

void BM_RestoreFullRecord(benchmark::State& state) {
    Game game;
    core::RegisterGameRecord();
    auto& pool = persistence::DataManagerPool::Instance();
    // The save must exist before the loop, since each OnInit there reads it back.
    pool.SaveData();
    for (auto _ : state) {
        pool.OnInit();
        benchmark::DoNotOptimize(pool.GetModel<core::GlobalMgr>()->Score());
    }
    // Checked once, after the timed loop, on the last restore; a mismatch marks the benchmark as
    // failed instead of reporting a time for wrong data.
    if (!(pool.GetModel<core::GlobalMgr>()->Data() == FullRecord())) state.SkipWithError("restore differs");
}
BENCHMARK(BM_RestoreFullRecord)->Unit(benchmark::kMicrosecond);

// No Game is needed, as neither the pool nor a folder is touched; the JSON writing is timed
// together with the encryption.
void BM_EncodeFullRecord(benchmark::State& state) {
    const core::GlobalData d = FullRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(persistence::DesTool::EncryptString(core::WriteGlobalDataJson(d)));
}
BENCHMARK(BM_EncodeFullRecord)->Unit(benchmark::kMicrosecond);

void BM_DecodeFullRecord(benchmark::State& state) {
    // Encoded once outside the loop, so that only the way back is timed: decrypting, then parsing
    // the JSON.
    const std::string hex = persistence::DesTool::EncryptString(core::WriteGlobalDataJson(FullRecord()));
    for (auto _ : state)
        benchmark::DoNotOptimize(core::ReadGlobalDataJson(persistence::DesTool::DecryptString(hex)));
}
BENCHMARK(BM_DecodeFullRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
