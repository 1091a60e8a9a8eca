#pragma once
// Base of every persisted data manager: one in-memory record, one text, one file named after the
// manager's class ("GlobalMgr" -> ".../dataFile/GlobalMgr.txt").
#include <cstdint>
#include <string>

namespace numerge::persistence {

class DataManagerBase {
public:
    virtual ~DataManagerBase() = default;

    // While false, SaveLocalData writes nothing.
    bool RefreshLocalData = true;
    // Selects the folder of the manager's file (both choices name the same folder in this game).
    bool AutoSyn = true;

    // Short class name without namespace; the base of the file name and the pool's key.
    virtual std::string DataKey() const = 0;
    virtual void OnInit() = 0;
    virtual void OnSave() = 0;
    virtual void OnRelease() = 0;
    virtual void SaveLocalData(const std::string& str);
    virtual std::string ReadLocalData();
    virtual void UpdataData(bool UpdataDataForServer);
    virtual void UpdateDataCallBack(const std::string& str) { (void)str; }
    virtual void SynServerTime(int64_t timers) { (void)timers; }

    void SaveFile(const std::string& str);
    void ServerUpdateData(const std::string& str);
    void StartSynServerTime(int64_t timers);

protected:
    // Set by UpdateDataCallBack when it refuses a text; ServerUpdateData then does not store it, so a
    // text that cannot be read never replaces a good save.
    bool m_textRefused = false;
};

}  // namespace numerge::persistence
