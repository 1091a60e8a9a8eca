#pragma once
// The data manager that owns the game record. Properties read and write the record's fields; the
// arrays are handed out themselves (callers write into them in place).
#include <cstdint>
#include <optional>
#include <string>

#include "core/GlobalData.h"
#include "persistence/DataManagerBase.h"

namespace numerge::core {

// The save file of a data folder.
std::string SaveFileIn(const std::string& dataDir);

// Refuses, with std::invalid_argument naming the setting, a save in the data folder that does not
// decipher under a des.key other than the game's own (it was made under another key; starting would
// put it aside and save a new game over the player's progress). Reads the file, touches nothing.
void CheckSaveKey(const std::string& dataDir);

class GlobalMgr : public persistence::DataManagerBase {
public:
    GlobalMgr();

    std::string DataKey() const override { return "GlobalMgr"; }
    // UpdataData(true): restores the record from the save file. Never throws; a damaged save gives a
    // new record and is kept aside.
    void OnInit() override;
    std::string SaveText() override;  // the record's saved text
    void OnRelease() override {}
    void UpdateDataCallBack(const std::string& str) override;

    GlobalData& Data() { return m_globalData; }
    const GlobalData& Data() const { return m_globalData; }

    int Score() const { return m_globalData.score; }
    void SetScore(int value);  // also raises topScore to the value when it is lower
    int MaxMergeNum() const { return m_globalData.maxMergeNum; }
    void SetMaxMergeNum(int v) { m_globalData.maxMergeNum = v; }
    int TopScore() const { return m_globalData.topScore; }
    void SetTopScore(int v) { m_globalData.topScore = v; }
    std::optional<Board>& BoradData() { return m_globalData.boradData; }
    void SetBoradData(std::optional<Board> v) { m_globalData.boradData = v; }
    std::optional<Board>& LastBoradData() { return m_globalData.lastBoradData; }
    void SetLastBoradData(std::optional<Board> v) { m_globalData.lastBoradData = v; }
    std::optional<Queue>& NumberSolider() { return m_globalData.numberSolider; }
    void SetNumberSolider(std::optional<Queue> v) { m_globalData.numberSolider = v; }
    std::optional<Queue>& LastNumberSolider() { return m_globalData.lastNumberSolider; }
    void SetLastNumberSolider(std::optional<Queue> v) { m_globalData.lastNumberSolider = v; }
    bool IsFail() const { return m_globalData.isFail; }
    void SetIsFail(bool v) { m_globalData.isFail = v; }
    int Level() const { return m_globalData.level; }
    void SetLevel(int v) { m_globalData.level = v; }
    int FillNumSoliderDaoJu() const { return m_globalData.fillNumSoliderDaoJu; }
    void SetFillNumSoliderDaoJu(int v) { m_globalData.fillNumSoliderDaoJu = v; }
    int DaLuanDaoJu() const { return m_globalData.daluanDaoJu; }
    void SetDaLuanDaoJu(int v) { m_globalData.daluanDaoJu = v; }
    int KillSomeNumDaoJu() const { return m_globalData.killSomeNumDaoJu; }
    void SetKillSomeNumDaoJu(int v) { m_globalData.killSomeNumDaoJu = v; }
    int AddFiveDaoJu() const { return m_globalData.addFiveDaoJu; }
    void SetAddFiveDaoJu(int v) { m_globalData.addFiveDaoJu = v; }
    int KillRowDaoJu() const { return m_globalData.killRowDaoJu; }
    void SetKillRowDaoJu(int v) { m_globalData.killRowDaoJu = v; }
    int KillColDaoJu() const { return m_globalData.killColDaoJu; }
    void SetKillColDaoJu(int v) { m_globalData.killColDaoJu = v; }
    int LastStepDaoJu() const { return m_globalData.lastStepDaoJu; }
    void SetLastStepDaoJu(int v) { m_globalData.lastStepDaoJu = v; }
    bool CanLastStep() const { return m_globalData.canLastStep; }
    void SetCanLastStep(bool v) { m_globalData.canLastStep = v; }
    bool IsFirstGame() const { return m_globalData.isFirstGame; }
    void SetIsFirstGame(bool v) { m_globalData.isFirstGame = v; }
    float Timer() const { return m_globalData.timer; }
    void SetTimer(float v) { m_globalData.timer = v; }
    int CurrentGolaScore() const { return m_globalData.currentGolaScore; }
    void SetCurrentGolaScore(int v) { m_globalData.currentGolaScore = v; }
    // Hints: the level's own (kHintsPerLevel, given again with each level) and bought ones after them.
    int HintDaoJu() const { return m_globalData.hintDaoJu; }
    void SetHintDaoJu(int v) { m_globalData.hintDaoJu = v; }
    int HintsLeft() const;
    // Takes one hint, the level's own first; false (and nothing taken) when none is left.
    bool SpendHint();
    // A new level or run: its own hints all left.
    void GiveLevelHints() { m_globalData.hintsUsed = 0; }

    // The count of a prop kind (0..6, DaoJuEnum order) and its setter.
    int DaoJuCount(int kind) const;
    void SetDaoJuCount(int kind, int value);

    // A save file larger than this is damaged beyond doubt (a real one is about 2 KB).
    static constexpr uintmax_t kMaxSaveFileBytes = 1024 * 1024;

private:
    // A save that cannot be read becomes a new record; the file is kept beside the save under a new
    // name, and an error line names it.
    void KeepSaveFileAside(const std::string& path, const std::string& why);

    GlobalData m_globalData;
    bool m_restoringFromFile = false;  // the text in UpdateDataCallBack is the save file's
    bool m_saveBlocked = false;        // a damaged save could not be kept aside: never save over it
};

// Makes the game record one of the data managers the pool creates, restores and saves (in the
// per-user folder). Called before the pool's first OnInit; calling it again changes nothing.
void RegisterGameRecord();

}  // namespace numerge::core
