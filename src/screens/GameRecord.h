#pragma once
// The game record as the screens reach it: through the game controller, with a clear error when the
// data managers have not restored it yet.
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"

namespace numerge::screens {

core::GlobalMgr& GameRecord();

}  // namespace numerge::screens
