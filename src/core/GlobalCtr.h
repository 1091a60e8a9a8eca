#pragma once
// The process-wide game controller: board size, level formulas, board generation, the undo snapshot
// and the ad bookkeeping. Must be first touched after the data-manager pool has restored the record,
// because it takes its GlobalMgr from the pool once, when it is created.
#include <array>

#include "core/Enums.h"
#include "core/GlobalData.h"
#include "core/GlobalMgr.h"
#include "util/SingleInstance.h"

namespace numerge::core {

class GlobalCtr : public util::SingleInstance<GlobalCtr> {
public:
    GlobalCtr();

    int boradRow = kBoardRows;
    int boradCol = kBoardCols;
    GlobalMgr* globalMgr = nullptr;
    RewardAdEnum nowRewardAdType = RewardAdEnum::None;
    float AdTimer = -1;

    bool ReviveRewardSucess() const { return m_reviveRewardSucess; }
    void SetReviveRewardSucess(bool v) { m_reviveRewardSucess = v; }

    int taskValue() const;  // 3 * level + 4
    int GolaScore() const;  // 700 * level - 200
    // The stored board, generated and stored when absent.
    Board& BoradData();
    // The stored undo board, created as a copy of the board when absent.
    Board& LastBoradData();
    Board GenerateBoradData() const;
    void SaveLastData();
    void RetriteDataByLastData();

private:
    bool m_reviveRewardSucess = false;
};

}  // namespace numerge::core
