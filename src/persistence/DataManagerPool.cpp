/*
 * Keeps a process-wide list of manager classes apart from the pool that holds their live
 * instances. Register fills the list; OnInit walks it, makes each manager and restores it, and
 * lookups, saves and updates then work on the stored instances. The list survives a process reset,
 * while the pool and the save switch do not. Errors thrown while restoring, saving or releasing
 * one manager are logged, so the managers after it still get their turn.
 */
#include "persistence/DataManagerPool.h"

#include <functional>

#include "persistence/DataManagerHelper.h"
#include "platform/engine/Engine.h"
#include "platform/services/Log.h"

namespace numerge::persistence {

namespace {

// The type identifies the class and rules out duplicates, the factory makes a new instance for
// each OnInit, and the model supplies AutoSyn.
struct Registration {
    std::type_index type;
    DataManagerPool::Factory make;
    ModelRegister model;
};

// Every persisted manager class of the game, in the order the pool creates and saves them. The
// layers that own the managers fill it (core registers the game record); like the code it
// describes, it outlives a process reset.
std::vector<Registration>& Registrations() {
    // A function-local static is built on first use, so a registration made during static
    // initialisation already finds the list.
    static std::vector<Registration> list;
    return list;
}

std::unique_ptr<DataManagerPool>& Slot() {
    static std::unique_ptr<DataManagerPool> pool;
    return pool;
}

bool g_disabledSaveData = false;
bool g_resetRegistered = false;

// The callback clears the flag too, so the first use after a reset registers again.
void EnsureResetRegistered() {
    if (g_resetRegistered) return;
    g_resetRegistered = true;
    platform::ProcessReset::Register([] {
        Slot().reset();
        g_disabledSaveData = false;
        g_resetRegistered = false;
    });
}

std::string ErrorText(std::exception_ptr error) {
    // Rethrowing is how the type behind an exception_ptr is reached. Anything not derived from
    // std::exception has no text to offer.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// A manager's restore must never stop start-up; it keeps whatever record it had.
void InitGuarded(DataManagerBase& manager) {
    try {
        manager.OnInit();
    } catch (...) {
        platform::Log::Error("Restoring data [" + manager.DataKey() +
                             "] failed: " + ErrorText(std::current_exception()));
    }
}

}  // namespace

void DataManagerPool::Register(std::type_index type, Factory make, ModelRegister model) {
    for (const Registration& r : Registrations())
        if (r.type == type) return;
    Registrations().push_back({type, std::move(make), model});
}

DataManagerPool& DataManagerPool::Instance() {
    EnsureResetRegistered();
    auto& slot = Slot();
    // The constructor is private, so make_unique could not call it. After a reset the slot is
    // empty and the next call makes a new pool.
    if (!slot) slot.reset(new DataManagerPool());
    return *slot;
}

void DataManagerPool::OnInit() {
    g_disabledSaveData = false;
    // On a second call this destroys the managers of the first, so pointers obtained from GetModel
    // earlier must not be used any more.
    m_DataManagerDic.emplace();
    RegisterModel();
}

void DataManagerPool::RegisterModel() {
    if (!m_DataManagerDic) m_DataManagerDic.emplace();
    for (const Registration& r : Registrations()) {
        std::unique_ptr<DataManagerBase> manager = r.make();
        // Set before OnInit, because AutoSyn selects the folder from which the manager reads its
        // file.
        manager->AutoSyn = r.model.AutoSyn();
        InitGuarded(*manager);
        // Stored only after its OnInit, even when that failed. While it restores, a manager can
        // find those registered before it through GetModel, but not itself.
        m_DataManagerDic->emplace_back(r.type, std::move(manager));
    }
}

DataManagerBase* DataManagerPool::AddModelImpl(std::unique_ptr<DataManagerBase> model) {
    if (!model) return nullptr;
    if (!m_DataManagerDic) {
        platform::Log::Warning("AddModel(" + model->DataKey() +
                               ") before the data managers were initialised; ignored");
        return nullptr;
    }
    const DataManagerBase& object = *model;  // typeid of a plain reference evaluates no call
    // The base class has virtual functions, so typeid gives the object's real class even though
    // the pointer type is the base.
    const std::type_index type(typeid(object));
    if (GetModel(type)) return nullptr;
    // The plain pointer is taken first, since the move below leaves model null.
    DataManagerBase* stored = model.get();
    m_DataManagerDic->emplace_back(type, std::move(model));
    InitGuarded(*stored);
    return stored;
}

DataManagerBase* DataManagerPool::GetModel(std::type_index t) const {
    if (!m_DataManagerDic) return nullptr;
    // The match is on the exact class: asking for a base class does not find a manager derived
    // from it.
    for (const auto& [type, manager] : *m_DataManagerDic)
        if (type == t) return manager.get();
    return nullptr;
}

DataManagerBase* DataManagerPool::FindByKey(const std::string& key) const {
    if (!m_DataManagerDic) return nullptr;
    for (const auto& entry : *m_DataManagerDic)
        if (entry.second && entry.second->DataKey() == key) return entry.second.get();
    return nullptr;
}

void DataManagerPool::SaveData() {
    // Tested before the dictionary, so the warning comes even when OnInit has not run.
    if (g_disabledSaveData) {
        platform::Log::Warning("数据存储功能被禁用了");
        return;
    }
    if (!m_DataManagerDic) return;
    for (const auto& entry : *m_DataManagerDic) {
        DataManagerBase* manager = entry.second.get();
        if (!manager) continue;
        try {
            manager->OnSave();
        } catch (...) {
            platform::Log::Error("保存数据[" + manager->DataKey() +
                                 "]时发生异常=" + ErrorText(std::current_exception()));
        }
    }
}

bool DataManagerPool::SaveWouldChange() const {
    if (g_disabledSaveData || !m_DataManagerDic) return false;
    for (const auto& entry : *m_DataManagerDic) {
        DataManagerBase* manager = entry.second.get();
        // The first dirty manager settles the answer. IsDirty may build the whole save text, so
        // this is not a cheap test to run every frame.
        if (manager && manager->IsDirty()) return true;
    }
    return false;
}

void DataManagerPool::SetDisableSaveData(bool i) {
    // This static call can come before the first Instance(), and the switch must still be cleared
    // by a process reset.
    EnsureResetRegistered();
    platform::Log::Warning(i ? "禁用数据存储" : "激活数据存储");
    g_disabledSaveData = i;
}

bool DataManagerPool::DisabledSaveData() {
    return g_disabledSaveData;
}

void DataManagerPool::UpdateData() {
    if (!m_DataManagerDic) return;
    // Unless a manager overrides it, UpdataData reads the file again and passes the text to
    // UpdateDataCallBack.
    for (const auto& entry : *m_DataManagerDic)
        if (entry.second) entry.second->UpdataData(true);
}

void DataManagerPool::UpdateData(const std::vector<std::string>& DataKeys) {
    // Keys that no manager has are skipped, and before OnInit that is the case for every key.
    for (const auto& key : DataKeys)
        if (DataManagerBase* manager = FindByKey(key)) manager->UpdataData(true);
}

void DataManagerPool::ServerUpdateDataCallBack(const std::string& key, const std::string& info) {
    if (!m_DataManagerDic) return;
    // The loop does not stop at a match, so each manager with this key receives the text. Each one
    // stores it unless it refuses it.
    for (const auto& entry : *m_DataManagerDic)
        if (entry.second && entry.second->DataKey() == key) entry.second->ServerUpdateData(info);
}

void DataManagerPool::UploadData(const std::vector<std::string>& DataKeys) {
    for (const auto& key : DataKeys) {
        DataManagerBase* manager = FindByKey(key);
        if (!manager) continue;
        // The text is dropped, but an exception from a record that cannot be saved reaches the
        // caller and ends the loop.
        manager->SaveText();
    }
}

void DataManagerPool::OnRelease() {
    // Cleared before the save, because SaveData would otherwise return with a warning and the last
    // state would be lost.
    g_disabledSaveData = false;
    SaveData();
    if (!m_DataManagerDic) return;
    for (const auto& entry : *m_DataManagerDic) {
        if (!entry.second) continue;
        try {
            entry.second->OnRelease();
        } catch (...) {
            platform::Log::Error("Releasing data [" + entry.second->DataKey() +
                                 "] failed: " + ErrorText(std::current_exception()));
        }
    }
    // The managers are destroyed but the dictionary itself stays, so lookups give nullptr while
    // AddModel still accepts a model.
    m_DataManagerDic->clear();
}

}  // namespace numerge::persistence
