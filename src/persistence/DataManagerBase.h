#pragma once
// Base of every persisted data manager: one in-memory record, one text, one file named after the
// manager's class ("GlobalMgr" -> ".../dataFile/GlobalMgr.txt").
#include <cstdint>
#include <optional>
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
    // The text the manager's file gets now, made from its record as it stands. Throws when the
    // record cannot be saved (the save then reports why).
    virtual std::string SaveText() = 0;
    // Writes SaveText() through SaveLocalData.
    virtual void OnSave();
    virtual void OnRelease() = 0;
    // Writes the text (while RefreshLocalData) and, once it is written, keeps it as the text the
    // file holds.
    virtual void SaveLocalData(const std::string& str);
    // Reads the file's text and keeps it as the text the file holds.
    virtual std::string ReadLocalData();
    // Would a save now write anything? True when SaveText() differs from the text the file holds as
    // far as this manager knows (the last it wrote or read; nothing before either, nor after a write
    // that failed) or cannot be made; false while RefreshLocalData is off. Nothing is written.
    bool IsDirty();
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

private:
    std::optional<std::string> m_fileText;  // what the file holds, as far as this manager knows
};

}  // namespace numerge::persistence
