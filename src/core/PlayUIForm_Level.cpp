// Goals, the level clock and the level change. The clock runs only while the board is idle, the
// screen uncovered, the window in the foreground and the guide gone; the level is decided when it
// runs out.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"

#include "core/DailyPuzzle.h"
#include "core/Statistics.h"
#include "core/Texts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIManager.h"

namespace numerge::core {

namespace {
std::string PadTwo(int v) {
    std::string s = std::to_string(v);
    while (s.size() < 2) s.insert(s.begin(), '0');
    return s;
}
}  // namespace

std::string PlayUIForm::LevelText(int level) {
    const std::string text = platform::UIManager::Localize("PlayUI.Level");
    if (text.find("{0}") == std::string::npos)
        return "Level " + std::to_string(level);  // a dictionary without it
    return FillPlaces(text, {std::to_string(level)});
}

bool PlayUIForm::CanPlayerPlay() const {
    // Whatever lies over the screen (a dialog, the loading screen, an ad) or a window in the
    // background keeps the player from the board, and so stops the clock, whatever the flags say.
    return platform::Engine::HasFocus() && !platform::UIManager::IsCoveredFromAbove(this);
}

void PlayUIForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    (void)realElapseSeconds;
    RefreshKeyboardMarks();
    if (!isStartTimer || m_isTimeOver || isHandleNode) return;  // a move runs: the clock waits
    GlobalMgr& mgr = Mgr();
    if (mgr.IsFirstGame()) return;
    if (!CanPlayerPlay()) return;
    // The clock stops at zero: a level's time never runs below it, so the record never holds a
    // negative clock (which a restore would have to bring back into range).
    mgr.SetTimer(std::max(0.0f, mgr.Timer() - elapseSeconds));
    Statistics::I().Played(elapseSeconds);
    Statistics::I().SaveNowAndThen(realElapseSeconds);
    txt_timer->SetText(timeToStr(mgr.Timer()));
    if (mgr.Timer() <= 0) {
        isStartTimer = false;
        m_isTimeOver = true;
        CheckCompleteGola();
    } else if (platform::Engine::TimeScale() > 0) {
        // The clock shows whole seconds: the next frame that matters is when it shows the next one.
        const double toNext = mgr.Timer() - (std::ceil(mgr.Timer()) - 1.0);
        platform::Engine::WakeWithin(
            static_cast<int64_t>(std::ceil(toNext * 1e6 / platform::Engine::TimeScale())) + 1000);
    }
}

std::string PlayUIForm::timeToStr(float inTime) {
    const int s = static_cast<int>(std::ceil(inTime));
    return PadTwo(s / 60) + ":" + PadTwo(s % 60);
}

void PlayUIForm::RefreshScorePanel() {
    txt_currentScore->SetText(std::to_string(Mgr().Score()));
    RefreshGoalCue(false);
}

void PlayUIForm::RefreshGoalCue(bool chime) {
    if (!img_goalReached) return;  // before the widgets are found
    const bool reached = Mgr().Score() >= GlobalCtr::I().GolaScore();
    if (reached == IsGoalCueShown()) return;
    img_goalReached->SetActive(reached);
    txt_goalReached->SetActive(reached);
    lbl_goal->SetActive(!reached);
    txt_golaScore->SetTextColor(reached ? platform::Color{0xFF, 0xFF, 0xFF, 0xFF}
                                        : platform::Color{0x2E, 0x34, 0x40, 0xFF});
    if (reached && chime) platform::Engine::PlaySound("goal");
}

bool PlayUIForm::IsGoalCueShown() const {
    return img_goalReached && img_goalReached->ActiveSelf();
}

void PlayUIForm::InitTask() {
    txt_level->SetText(LevelText(Mgr().Level()));
    txt_golaScore->SetText(std::to_string(GlobalCtr::I().GolaScore()));
}

void PlayUIForm::ChangeTask() {
    txt_golaScore->SetText(std::to_string(GlobalCtr::I().GolaScore()));
    RefreshGoalCue(false);
}

void PlayUIForm::CheckCompleteGola() {
    // The puzzle of the day is one level: its end, whichever way, is the day's result.
    if (DailyDate() && (m_isTimeOver || m_nubmerNodesList.empty())) {
        isStartTimer = false;
        if (!platform::UIManager::GetUIForm("DailyUI"))
            platform::UIManager::OpenUIForm("DailyUI", "UIPop", true);
        return;
    }
    if (m_isTimeOver) {
        isStartTimer = false;
        if (Mgr().Score() >= GlobalCtr::I().GolaScore()) {
            Statistics::I().LevelEnded(Mgr().Level(), Mgr().Score());
            platform::UIManager::OpenUIForm("VictoryUI", "UIPop", true);
        } else {
            OpenFailUI(true);
        }
    } else if (m_nubmerNodesList.empty()) {
        OpenFailUI(true);
        isStartTimer = false;
    }
}

void PlayUIForm::OpenFailUI(bool pauseCovered) {
    // A lost run takes the restart question with it (asked while the last move ran): it would
    // otherwise stay open over the fail dialog and over the next run started from there.
    if (platform::UIFormLogic* question = platform::UIManager::GetUIForm("RestartSureUI"))
        platform::UIManager::CloseUIForm(question->SerialId());
    Statistics::I().LevelEnded(Mgr().Level(), Mgr().Score());
    m_failUIId = platform::UIManager::OpenUIForm("FailUI", "UIPop", pauseCovered);
}

void PlayUIForm::NextLevel() {
    HideHint();
    GlobalMgr& mgr = Mgr();
    mgr.SetTimer(kLevelSeconds);
    isStartTimer = false;
    isHandleNode = true;
    txt_timer->SetText("03:00");
    txt_currentScore->SetText(std::to_string(mgr.Score()));
    txt_level->SetText(LevelText(mgr.Level()));
    m_isTimeOver = false;
    ChangeTask();
    FillNumberSolider();
    mgr.GiveLevelHints();
    InitDaojuNumberStr();
    // Cells below the new level's range are re-rolled into it.
    const int lowest = LowestCellValue(mgr.Level());
    for (const auto& [pos, cell] : nodeMap) {
        if (cell->Value() >= lowest) continue;
        CellPtr target = cell;
        platform::DoScale(target->GetNode(), 0.0f, 0.3f)->OnComplete(Alive([this, target] {
            target->SetValue(GetRandomNodeValue());
            platform::DoScale(target->GetNode(), 1.0f, 0.3f);
        }));
    }
    platform::Scheduler::Invoke(*this, "CheckAllBroad", 0.6f, [this] { CheckAllBroad(); });
}

}  // namespace numerge::core
