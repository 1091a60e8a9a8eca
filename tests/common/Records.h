#pragma once
// A game record a player could have after a few levels: every member away from its default, boards
// and queues that hold negative numbers and zeros. Save tests and the fuzz seeds start from it.
#include "core/GlobalData.h"

namespace numerge::testing {

inline core::GlobalData PlayedRecord() {
    core::GlobalData d;
    d.score = 4321;
    d.maxMergeNum = 8;
    d.topScore = 9000;
    core::Board b{};
    for (int r = 0; r < core::kBoardRows; ++r)
        for (int c = 0; c < core::kBoardCols; ++c) b[r][c] = 1 + (r * 7 + c) % 6;
    d.boradData = b;
    b[0][0] = 7;  // the undo board differs from the board
    d.lastBoradData = b;
    d.numberSolider = core::Queue{1, 4, -1, 3, 0};
    d.lastNumberSolider = core::Queue{4, -1, 3, 5, 1};
    d.level = 3;
    d.killRowDaoJu = 2;
    d.lastStepDaoJu = 1;
    d.canLastStep = true;
    d.isFirstGame = false;
    d.timer = 123.456f;
    d.currentGolaScore = 1900;
    return d;
}

}  // namespace numerge::testing
