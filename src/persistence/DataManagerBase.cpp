/*
 * Moves a manager's text between its record and its file, which DataKey and AutoSyn select. Text
 * that is read or received goes to UpdateDataCallBack for a subclass to take in. Writes pass
 * through DataManagerHelper, whose success result is dropped here.
 */
#include "persistence/DataManagerBase.h"

#include "persistence/DataManagerHelper.h"

namespace numerge::persistence {

void DataManagerBase::SaveLocalData(const std::string& str) {
    if (RefreshLocalData) DataManagerHelper::SaveData(DataKey(), str, AutoSyn);
}

std::string DataManagerBase::ReadLocalData() {
    return DataManagerHelper::ReadData(DataKey(), AutoSyn);
}

void DataManagerBase::UpdataData(bool UpdataDataForServer) {
    (void)UpdataDataForServer;
    UpdateDataCallBack(ReadLocalData());
}

void DataManagerBase::SaveFile(const std::string& str) {
    DataManagerHelper::SaveData(DataKey(), str, AutoSyn);
}

void DataManagerBase::ServerUpdateData(const std::string& str) {
    // Cleared first, so that a refusal left from an earlier text cannot stop this one from being
    // stored.
    m_textRefused = false;
    UpdateDataCallBack(str);
    if (!m_textRefused) SaveFile(str);
    m_textRefused = false;
}

void DataManagerBase::StartSynServerTime(int64_t timers) {
    SynServerTime(timers);
}

}  // namespace numerge::persistence
