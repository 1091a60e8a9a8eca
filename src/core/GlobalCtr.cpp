/*
 * Gives the rest of the game its board, level formulas and undo snapshot, all kept in the
 * GlobalMgr record and not here. Boards are made on first access and handed out by reference, so
 * writing through BoradData or LastBoradData changes the record itself. SaveLastData copies board
 * and queue into the undo fields, and RetriteDataByLastData copies them back.
 */
#include "core/GlobalCtr.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "core/BoardRules.h"
#include "core/RandomHelper.h"
#include "persistence/DataManagerPool.h"
#include "platform/engine/Engine.h"

namespace numerge::core {

GlobalCtr::GlobalCtr() {
    globalMgr = persistence::DataManagerPool::Instance().GetModel<GlobalMgr>();
    if (globalMgr == nullptr)
        throw std::logic_error(
            "GlobalCtr was touched before the data-manager pool registered GlobalMgr "
            "(initialise the pool first)");
    // The pointer above is fetched once per instance, so a reset drops the instance and the next
    // one asks the pool again.
    platform::ProcessReset::Register([] { GlobalCtr::DropInstance(); });
}

int GlobalCtr::taskValue() const {
    return TaskValue(globalMgr->Level());
}

int GlobalCtr::GolaScore() const {
    // Level 1 asks for 500, level 2 for 1200.
    return 700 * globalMgr->Level() - 200;
}

Board& GlobalCtr::BoradData() {
    std::optional<Board>& stored = globalMgr->BoradData();
    if (!stored) stored = GenerateBoradData();
    return *stored;
}

Board& GlobalCtr::LastBoradData() {
    std::optional<Board>& last = globalMgr->LastBoradData();
    if (!last) {
        // Copy through BoradData so an undo grid never copies a board that was never made.
        const Board& board = BoradData();
        last = Board{};
        for (int i = 0; i < boradRow; ++i)
            for (int j = 0; j < boradCol; ++j) (*last)[i][j] = board[i][j];
    }
    return *last;
}

Board GlobalCtr::GenerateBoradData() const {
    return GenerateBoard(globalMgr->Level(), [](int lo, int hi) { return RandomHelper::Random(lo, hi); });
}

// Overwrites the one earlier snapshot, so undo reaches back a single step. An absent queue is
// saved as five zeros, which means empty slots.
void GlobalCtr::SaveLastData() {
    globalMgr->SetCanLastStep(true);
    for (int i = 0; i < boradRow; ++i)
        for (int j = 0; j < boradCol; ++j) LastBoradData()[i][j] = BoradData()[i][j];
    std::optional<Queue>& last = globalMgr->LastNumberSolider();
    if (!last) last = Queue{};
    const std::optional<Queue>& queue = globalMgr->NumberSolider();
    *last = queue ? *queue : Queue{};
}

// Restores board and queue only; score and canLastStep stay as they are.
void GlobalCtr::RetriteDataByLastData() {
    for (int i = 0; i < boradRow; ++i)
        for (int j = 0; j < boradCol; ++j) BoradData()[i][j] = LastBoradData()[i][j];
    std::optional<Queue>& last = globalMgr->LastNumberSolider();
    if (!last) last = Queue{};
    std::optional<Queue>& queue = globalMgr->NumberSolider();
    if (!queue) queue = Queue{};
    *queue = *last;
}

}  // namespace numerge::core
