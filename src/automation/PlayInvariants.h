#pragma once
// What must hold whenever the play screen is at rest, for tests, the soak player and bots: 49 cells,
// one per position, each at its anchor with its full size and a value of at least 1; no group of
// three left; five queue tiles split between queue and pool, queue entry i at slot 4 - i with scale
// 1.2 - 0.1 i, pool tiles hidden; the record's board and queue equal to the views; not busy.
#include <string>

#include "core/GlobalData.h"

namespace numerge::core {
class GlobalMgr;
class PlayUIForm;
}  // namespace numerge::core

namespace numerge::automation {

// Every violation, each ending in "; " (empty when all hold).
std::string CheckPlayAtRest(const core::PlayUIForm& form, const core::GlobalMgr& mgr);

}  // namespace numerge::automation
