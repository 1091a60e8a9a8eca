#include "persistence/DataManagerBase.h"

#include "persistence/DataManagerHelper.h"

namespace numerge::persistence {

void DataManagerBase::OnSave() {
    SaveLocalData(SaveText());
}

void DataManagerBase::SaveLocalData(const std::string& str) {
    if (RefreshLocalData) SaveFile(str);
}

std::string DataManagerBase::ReadLocalData() {
    std::string text = DataManagerHelper::ReadData(DataKey(), AutoSyn);
    // An empty text is also what a missing or unreadable file gives: nothing is known of the file.
    if (text.empty())
        m_fileText.reset();
    else
        m_fileText = text;
    return text;
}

bool DataManagerBase::IsDirty() {
    if (!RefreshLocalData) return false;
    try {
        return !m_fileText || SaveText() != *m_fileText;
    } catch (...) {
        return true;  // the real save will meet (and report) the same
    }
}

void DataManagerBase::UpdataData(bool UpdataDataForServer) {
    (void)UpdataDataForServer;
    UpdateDataCallBack(ReadLocalData());
}

void DataManagerBase::SaveFile(const std::string& str) {
    if (DataManagerHelper::SaveData(DataKey(), str, AutoSyn))
        m_fileText = str;
    else
        m_fileText.reset();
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
