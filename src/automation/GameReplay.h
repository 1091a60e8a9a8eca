#pragma once
// Recording a run and playing it back: what a replay keeps of the game's start (the seed, the
// language shown, the ad network's answer, whether advertising is shown, the settings of the command
// line that change play and the save file the run began from), on top of the frames and inputs the
// platform's recorder writes, and the game's state whose digests it checks.
#include <memory>
#include <string>

#include "flow/GameHost.h"
#include "platform/engine/Replay.h"

namespace numerge::automation {

// The save file of a data folder.
std::string SaveFilePath(const std::string& dataDir);

// The game's state as a replay's digests take it: the record, the board, the queue, the play
// screen's texts, its busy flag and cursor, the open forms and their buttons, the ad overlays
// (what numerge-cli's state line shows, without the error count and the forms' other texts, which
// follow the files around the game rather than its play).
std::string ReplayStateText();

// Reads and checks a replay of the game (its digests taken of ReplayStateText); throws
// platform::ReplayError naming the file, the line and what is wrong.
std::unique_ptr<platform::ReplayPlayer> LoadReplay(const std::string& path);

// Before a recording's first frame: without a seed one is drawn and written into the options, so
// that the run can be played again.
void ChooseRecordingSeed(flow::GameOptions& options);

// The header of a recording of a run of the booted game from this data folder (taken after
// GameHost::Boot and before the first frame). A save under a custom des.key is carried enciphered
// under the game's own key, which is the key a replay plays under.
platform::ReplayHeader RecordingHeader(const flow::GameOptions& options, const std::string& dataDir);

// The data folder a replay may play in: a fresh one, or one that holds none of the game's files
// (the player's own folder is never played over). Throws platform::ReplayError naming the file.
void CheckReplayFolder(const std::string& dataDir);

// Takes the recorded run's seed, language and ad answer into the options, its settings into the
// configuration, and puts the save file the run began from and its advertising choice into the
// data folder. Throws platform::ReplayError when the folder cannot be written.
void PrepareReplay(const platform::ReplayHeader& header, flow::GameOptions& options,
                   const std::string& dataDir);

// Sets the options up for the puzzle of `date` (checked: throws std::invalid_argument naming a bad
// one): the date's seed, no ads, the configuration value that marks the day's puzzle, and the results
// file in `playerDataDir`/Daily. The game itself then plays in a fresh folder of its own. Answers the
// file the attempt is recorded to: `record` when given, else the first free
// `playerDataDir`/Daily/DATE-N.replay (an earlier one is never written over).
std::string PrepareDaily(flow::GameOptions& options, const std::string& playerDataDir,
                         const std::string& date, const std::string& record);

}  // namespace numerge::automation
