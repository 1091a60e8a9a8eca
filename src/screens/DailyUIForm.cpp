/*
 * Keeps a small text file of daily results and fills the closing screen from it. OnOpen takes the
 * score, goal and board from the game's managers, builds the text to share, and passes the score
 * to RecordDailyResult when a results path is configured. That function reads the whole file,
 * merges the attempt and replaces the file, so a day's line is never edited in place. OnInit must
 * run first, because OnOpen writes to the nodes it finds. ShareDaily copies the summary stored by
 * OnOpen.
 */
#include "screens/DailyUIForm.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/DailyPuzzle.h"
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"

namespace numerge::screens {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormatLine = "numerge-daily 1";

// The whole text must be one number of zero or more: "12x" stops before the end, "-3" parses but
// is negative, and a number too large for an int sets the error code.
bool Whole(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value >= 0;
}

// Only the first {0} is filled in; a text without one comes back unchanged.
std::string Replace(std::string text, const std::string& with) {
    const size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, with);
    return text;
}

}  // namespace

bool ReadDailyResults(const std::string& path, DailyResults& into, std::string& error) {
    into = DailyResults{};
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    std::ifstream in(path, std::ios::binary);
    // Opening a directory as a stream can succeed on some systems, so that case is tested
    // separately.
    if (!in || fs::is_directory(path, ec)) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Lines ending in CR LF read the same as lines ending in LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            if (line != kFormatLine) {
                error =
                    path + ":1: not a results file of the puzzle of the day (no '" + kFormatLine + "' line)";
                return false;
            }
            continue;
        }
        std::istringstream words(line);
        std::string date, best, attempts, extra, why;
        // A missing word leaves its string empty, which Whole refuses, so a blank line counts as
        // damage. A fourth word lands in extra and is refused too.
        words >> date >> best >> attempts >> extra;
        DailyResults::Day day;
        // At least one attempt is required because RecordDailyResult takes zero attempts as the
        // mark of a day not yet played.
        if (!core::IsDailyDate(date, why) || !Whole(best, day.best) || !Whole(attempts, day.attempts) ||
            day.attempts < 1 || !extra.empty()) {
            error = path + ":" + std::to_string(number) + ": not a day's result ('" + line.substr(0, 60) +
                    "'; a date, the best score and the attempts)";
            return false;
        }
        if (into.days.count(date)) {
            error = path + ":" + std::to_string(number) + ": " + date + " is there twice";
            return false;
        }
        into.days[date] = day;
    }
    // The loop ends both at the end of the file and on a read error; only the second sets the bad
    // bit.
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    return true;
}

bool RecordDailyResult(const std::string& path, const std::string& date, int score, DailyResults::Day& day,
                       std::string& error) {
    DailyResults results;
    if (!ReadDailyResults(path, results, error)) return false;
    // A new date gets an entry with zero attempts, so its first score is taken as it is. A first
    // score of 3120 gives 3120 and 1; a later 2900 gives 3120 and 2.
    DailyResults::Day& d = results.days[date];
    d.best = d.attempts == 0 ? score : std::max(d.best, score);
    d.attempts += 1;
    // Handed out before the write, so the caller has the merged figures even when saving fails.
    day = d;
    std::error_code ec;
    // An error here is not tested: if the folder is not there, the temporary file cannot be opened
    // and the flush below reports it.
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temp = path + ".new";
    {
        // The inner block closes the stream before the rename, since some systems refuse to rename
        // an open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << kFormatLine << '\n';
        for (const auto& [when, r] : results.days) out << when << ' ' << r.best << ' ' << r.attempts << '\n';
        // A failed open or an earlier failed write leaves the stream in a failed state, so this
        // one test covers them all.
        if (!out.flush()) {
            error = temp + ": cannot be written";
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        error = path + ": cannot be written (" + ec.message() + ")";
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

void DailyUIForm::OnInit(void* userData) {
    (void)userData;
    txt_title = Find("txt_title");
    txt_score = Find("txt_score");
    txt_best = Find("txt_best");
    txt_copied = Find("txt_copied");
    Bind("btn_share", "ShareDaily", [this] { ShareDaily(); });
    Bind("btn_close", "CloseDaily", [this] { CloseDaily(); });
}

// With a results path set, each opening counts as one attempt.
void DailyUIForm::OnOpen(void* userData) {
    (void)userData;
    const std::string date = core::DailyDate().value_or("");
    core::GlobalMgr& mgr = *core::GlobalCtr::I().globalMgr;
    const int score = mgr.Score();
    const int goal = core::GlobalCtr::I().GolaScore();
    txt_title->SetText(Replace(platform::UIManager::Localize("Daily.Title"), date));
    txt_score->SetText(std::to_string(score) + " / " + std::to_string(goal));
    txt_copied->SetActive(false);
    m_summary = core::DailySummary(date, score, goal, mgr.BoradData().value_or(core::Board{}));
    // Shown as they are when no results file is configured or the file cannot be read: this score
    // as the best, one attempt.
    DailyResults::Day day{score, 1};
    const std::string results = platform::Config::GetString(core::kDailyResultsConfig, "");
    std::string error;
    if (!results.empty() && !RecordDailyResult(results, date, score, day, error))
        platform::Log::Error("The day's result was not kept: " + error);
    txt_best->SetText(Replace(platform::UIManager::Localize("Daily.Best"), std::to_string(day.best)) + " · " +
                      Replace(platform::UIManager::Localize("Daily.Attempts"), std::to_string(day.attempts)));
}

void DailyUIForm::ShareDaily() {
    platform::Clipboard::Set(m_summary);
    txt_copied->SetActive(true);
}

void DailyUIForm::CloseDaily() {
    platform::Engine::RequestQuit();
}

}  // namespace numerge::screens
