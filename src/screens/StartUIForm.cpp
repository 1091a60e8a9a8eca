/*
 * Fills the title screen from the game record and the board, and passes its buttons on. OnInit
 * looks up the nodes once, and OnEnable redraws the figures and the miniature. The buttons hold no
 * game logic: they broadcast a state change, open the menu or request the daily puzzle.
 */
#include "screens/StartUIForm.h"

#include <string>

#include "core/DailyPuzzle.h"
#include "core/Enums.h"
#include "core/GlobalCtr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"
#include "screens/AdBridge.h"
#include "screens/GameRecord.h"
#include "util/Messenger.h"

namespace numerge::screens {

void StartUIForm::OnInit(void* userData) {
    (void)userData;
    txt_maxMergeNum = Find("txt_maxMergeNum");
    txt_score = Find("txt_score");
    // Emptied first, so that a repeated OnInit does not append a second set of tiles behind the
    // first.
    numberList.clear();
    for (int i = 0; i < core::kBoardRows * core::kBoardCols; ++i)
        numberList.emplace_back(Find("number_" + std::to_string(i)));
    Bind("btn_start", "StartGame", [this] { StartGame(); });
    Bind("btn_menu", "OpenMenu", [this] { OpenMenu(); });
    Bind("btn_daily", "StartDaily", [this] { StartDaily(); });
}

void StartUIForm::OnEnable() {
    auto& ctr = core::GlobalCtr::I();
    auto& mgr = GameRecord();
    txt_maxMergeNum->SetText(std::to_string(mgr.MaxMergeNum()));
    // A failed game shows 0 here, while the stored score is left as it is.
    txt_score->SetText(mgr.IsFail() ? "0" : std::to_string(mgr.Score()));
    ShowBest();
    Find("btn_daily")->SetActive(!core::DailyDate());  // already playing it
    const core::Board& board = ctr.BoradData();
    for (int r = 0; r < core::kBoardRows; ++r)
        for (int c = 0; c < core::kBoardCols; ++c)
            numberList[static_cast<size_t>(r * core::kBoardCols + c)].SetValue(
                board[static_cast<size_t>(r)][static_cast<size_t>(c)]);
}

// Also run on a change of language, as the label is put together here from a translated part and a
// number.
void StartUIForm::ShowBest() {
    // Before any score a dash, not a best of 0.
    const int best = GameRecord().TopScore();
    Find("txt_best")->SetText(platform::UIManager::Localize("Start.BestScore") + ": " +
                              (best > 0 ? std::to_string(best) : std::string("\u2013")));
}

// Sets each tile to the value it already has; this relies on SetValue painting even when the
// number is unchanged.
void StartUIForm::RepaintTiles() {
    for (auto& tile : numberList) tile.SetValue(tile.Value());
}

void StartUIForm::OnOpen(void* userData) {
    (void)userData;
    auto& ctr = core::GlobalCtr::I();
    // The victory screen's full-screen ad tests and sets the same timer, so either ad holds back
    // the other.
    if (ctr.AdTimer < 0) {
        AdBridge::I().Call("banner_load_show");
        ctr.AdTimer = 60;
    }
}

void StartUIForm::StartDaily() {
    // The day's puzzle plays from a start of its own in a game of its own: this one closes (and
    // saves) and the program starts the puzzle.
    core::RequestDaily();
    platform::Engine::RequestQuit();
}

void StartUIForm::OpenMenu() {
    // The menu can be asked for again while it is open; this keeps a second one from being stacked
    // on it.
    if (!platform::UIManager::GetUIForm("MenuUI"))
        platform::UIManager::OpenUIForm("MenuUI", "UIWindow", false);
}

void StartUIForm::StartGame() {
    util::Messenger<core::GameStateEnum>::Broadcast("ChangeGameState", core::GameStateEnum::Start);
}

}  // namespace numerge::screens
