#pragma once
// The one persistent record of a player's game. Every field is saved under its own name.
#include <array>
#include <optional>

namespace numerge::core {

constexpr int kBoardRows = 7;
constexpr int kBoardCols = 7;
constexpr int kQueueLength = 5;
// Hints that come with every level; bought hints are kept apart and used after them.
constexpr int kHintsPerLevel = 3;

// A board grid indexed [row][column].
using Board = std::array<std::array<int, kBoardCols>, kBoardRows>;
// The number queue, index 0 the head; 0 marks an empty slot, all non-empty entries come first.
using Queue = std::array<int, kQueueLength>;

struct GlobalData {
    int score = 0;
    int maxMergeNum = 0;
    int topScore = 0;
    std::optional<Board> boradData;
    std::optional<Board> lastBoradData;
    std::optional<Queue> numberSolider;
    std::optional<Queue> lastNumberSolider;
    bool isFail = false;
    int level = 1;
    int fillNumSoliderDaoJu = 0;
    int daluanDaoJu = 0;
    int killSomeNumDaoJu = 0;
    int addFiveDaoJu = 0;
    int killRowDaoJu = 0;
    int killColDaoJu = 0;
    int lastStepDaoJu = 0;
    bool canLastStep = false;
    bool isFirstGame = true;
    float timer = 0;
    int currentGolaScore = 0;
    int hintsUsed = 0;  // of the level's own hints (0 to kHintsPerLevel)
    int hintDaoJu = 0;  // hints bought in the shop, used once the level's own are gone

    bool operator==(const GlobalData&) const = default;
};

}  // namespace numerge::core
