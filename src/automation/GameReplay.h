#pragma once
// Recording a run and playing it back: what a replay keeps of the game's start (the seed, the
// language, the ad network's answer and the save file the run began from), on top of the frames and
// inputs the platform's recorder writes.
#include <string>

#include "flow/GameHost.h"
#include "platform/engine/Replay.h"

namespace numerge::automation {

// The save file of a data folder.
std::string SaveFilePath(const std::string& dataDir);

// The header of a recording of a run with these options from this data folder. Without a seed one
// is drawn and written into the options, so that the run can be played again.
platform::ReplayHeader RecordingHeader(flow::GameOptions& options, const std::string& dataDir);

// Takes the recorded run's seed, language and ad answer into the options and puts the save file
// the run began from into the data folder (or removes one when the run began without). Throws
// platform::ReplayError when the folder cannot be written.
void PrepareReplay(const platform::ReplayHeader& header, flow::GameOptions& options,
                   const std::string& dataDir);

}  // namespace numerge::automation
