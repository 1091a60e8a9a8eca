/*
 * Looks the record up on each call, so a replaced manager is picked up; null throws.
 */
#include "screens/GameRecord.h"

#include <stdexcept>

namespace numerge::screens {

core::GlobalMgr& GameRecord() {
    core::GlobalMgr* mgr = core::GlobalCtr::I().globalMgr;
    if (!mgr)
        throw std::runtime_error("the game record is not loaded (GlobalMgr missing from the data managers)");
    return *mgr;
}

}  // namespace numerge::screens
