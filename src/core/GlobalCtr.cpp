#include "core/GlobalCtr.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "core/RandomHelper.h"
#include "persistence/DataManagerPool.h"
#include "platform/Engine.h"

namespace numerge::core {

GlobalCtr::GlobalCtr() {
    globalMgr = persistence::DataManagerPool::Instance().GetModel<GlobalMgr>();
    if (globalMgr == nullptr)
        throw std::logic_error(
            "GlobalCtr was touched before the data-manager pool registered GlobalMgr "
            "(initialise the pool first)");
    platform::ProcessReset::Register([] { GlobalCtr::DropInstance(); });
}

const std::array<int, 10>& GlobalCtr::NumberNodeSolider() {
    numberNodeSolider[9] = -taskValue();
    return numberNodeSolider;
}

int GlobalCtr::taskValue() const {
    return 3 * globalMgr->Level() + 4;
}

int GlobalCtr::GolaScore() const {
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

// Board generation: row-major, each cell drawn from the leading e entries of a candidate list L that
// lives for the whole board; values that would complete a group of three are pushed to L's end.
Board GlobalCtr::GenerateBoradData() const {
    const int level = globalMgr->Level();
    Board result{};
    bool marked[kBoardRows][kBoardCols] = {};

    std::vector<int> L;
    for (int v = 3 * level - 2; v <= 3 * level + 4; ++v) L.push_back(v);
    auto push = [&L](int v) {
        auto it = std::find(L.begin(), L.end(), v);
        if (it != L.end()) L.erase(it);
        L.push_back(v);
    };

    for (int i = 0; i < boradRow; ++i) {
        for (int j = 0; j < boradCol; ++j) {
            int e = 7;
            if (i > 0 && marked[i - 1][j]) {
                push(result[i - 1][j]);
                --e;
            }
            if (j > 0 && marked[i][j - 1]) {
                push(result[i][j - 1]);
                --e;
            }
            if (i > 0 && j > 0 && result[i - 1][j] == result[i][j - 1]) {
                push(result[i - 1][j]);
                --e;
            }
            int k = RandomHelper::Random(0, e - 1);
            int value = L[static_cast<size_t>(k)];
            result[i][j] = value;
            if (i > 0 && value == result[i - 1][j]) marked[i][j] = marked[i - 1][j] = true;
            if (j > 0 && value == result[i][j - 1]) marked[i][j] = marked[i][j - 1] = true;
        }
    }
    return result;
}

void GlobalCtr::SaveLastData() {
    globalMgr->SetCanLastStep(true);
    for (int i = 0; i < boradRow; ++i)
        for (int j = 0; j < boradCol; ++j) LastBoradData()[i][j] = BoradData()[i][j];
    std::optional<Queue>& last = globalMgr->LastNumberSolider();
    if (!last) last = Queue{};
    const std::optional<Queue>& queue = globalMgr->NumberSolider();
    *last = queue ? *queue : Queue{};
}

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
