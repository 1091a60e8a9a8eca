#pragma once
// The game's enumerations; values are stored and compared as integers. Their readable names (for
// messages about handler signatures) come with them.
#include <string>

#include "util/TypeName.h"

namespace numerge::core {

enum class GameStateEnum : int { Ready = 0, Start = 1, Victory = 2, Fail = 3 };

enum class DaoJuEnum : int {
    FillNumberSolider = 0,
    DaLuan = 1,
    KillSomeNum = 2,
    AddFive = 3,
    KillRow = 4,
    KillCol = 5,
    LastStep = 6,
};
constexpr int kDaoJuCount = 7;

enum class RewardAdEnum : int {
    None = 0,
    Revive = 1,
    Reward = 2,
    FillNumber = 3,
    DaLuan = 4,
    KillSome = 5,
    AddFive = 6,
    KillRow = 7,
    KillCol = 8,
    LastStep = 9,
};
constexpr int kRewardAdCount = 10;

}  // namespace numerge::core

namespace numerge::util {

template <>
struct TypeName<core::GameStateEnum> {
    static std::string Get() { return "GameStateEnum"; }
};
template <>
struct TypeName<core::DaoJuEnum> {
    static std::string Get() { return "DaoJuEnum"; }
};
template <>
struct TypeName<core::RewardAdEnum> {
    static std::string Get() { return "RewardAdEnum"; }
};

}  // namespace numerge::util
