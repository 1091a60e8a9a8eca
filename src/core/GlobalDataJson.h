#pragma once
// The JSON text of the game record inside the save file.
//   {"score":0,"maxMergeNum":0,"topScore":0,"boradData":null,"lastBoradData":null,
//    "numberSolider":null,"lastNumberSolider":null,"isFail":false,"level":1,
//    "fillNumSoliderDaoJu":0,"daluanDaoJu":0,"killSomeNumDaoJu":0,"addFiveDaoJu":0,"killRowDaoJu":0,
//    "killColDaoJu":0,"lastStepDaoJu":0,"canLastStep":false,"isFirstGame":true,"timer":0.0,
//    "currentGolaScore":0}
// (one line, no whitespace). Boards are arrays of 7 rows of 7 integers, queues arrays of 5.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/GlobalData.h"
#include "persistence/SaveFormatError.h"

namespace numerge::core {

using persistence::SaveFormatError;

std::string WriteGlobalDataJson(const GlobalData& data);

// Members may come in any order; absent members keep the defaults of a new record and unknown ones
// are ignored, whatever they hold. The text "null" gives no record. Throws SaveFormatError for
// anything that is not JSON, not an object, or has a member of the wrong type or shape (a board that
// is not 7 x 7, a queue that is not 5 long, a fraction for an integer...), so the game never indexes
// a malformed array. A whole number beyond 32 bits is held at the nearest end, and a number beyond
// single precision for the clock at the infinity of its sign; each such member is named in
// `beyondType` (when given) with the text it held.
std::optional<GlobalData> ReadGlobalDataJson(const std::string& json,
                                             std::map<std::string, std::string>* beyondType = nullptr);

}  // namespace numerge::core
