#pragma once
// DailyUI: the end of the puzzle of the day. It shows the date, the score against the goal and the
// day's best (kept in the results file beside the player's save), copies the text a player shares
// to the clipboard, and closes the game: the day's puzzle is one level.
#include <map>
#include <string>

#include "platform/engine/UIForm.h"

namespace numerge::screens {

// The best score of each day's puzzle, one line a day after the format line:
//   numerge-daily 1
//   2027-01-03 3120 2        the date, the best score, the attempts
struct DailyResults {
    struct Day {
        int best = 0;
        int attempts = 0;
    };
    std::map<std::string, Day> days;
};
// Reads a results file (a missing one is empty); false with "FILE:LINE: why" for a damaged one.
bool ReadDailyResults(const std::string& path, DailyResults& into, std::string& error);
// Adds an attempt's score and writes the file again (through a temporary file, so that a failed
// write loses nothing); a damaged file is left as it is. False with the reason.
bool RecordDailyResult(const std::string& path, const std::string& date, int score, DailyResults::Day& day,
                       std::string& error);

class DailyUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    void OnOpen(void* userData) override;
    std::string MainButton() const override { return "btn_share"; }

    void ShareDaily();
    void CloseDaily();

private:
    platform::Node* txt_title = nullptr;
    platform::Node* txt_score = nullptr;
    platform::Node* txt_best = nullptr;
    platform::Node* txt_copied = nullptr;
    std::string m_summary;
};

}  // namespace numerge::screens
