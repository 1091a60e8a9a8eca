#pragma once
// The process-wide registry of the data managers. OnInit (once preloading is done) creates every
// registered manager and restores it from its file; SaveData saves them all, in registration order.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "persistence/DataManagerBase.h"
#include "persistence/ModelRegister.h"

namespace numerge::persistence {

class DataManagerPool {
public:
    using Entry = std::pair<std::type_index, std::unique_ptr<DataManagerBase>>;

    using Factory = std::function<std::unique_ptr<DataManagerBase>()>;

    static DataManagerPool& Instance();

    // Adds a manager class to the ones every OnInit creates, after those registered before it (the
    // save order). Registering a class again changes nothing. The layer that owns a manager
    // registers it before the pool's first OnInit (core::RegisterGameRecord for the game record).
    static void Register(std::type_index type, Factory make, ModelRegister model);
    template <class T>
    static void Register(ModelRegister model) {
        Register(
            std::type_index(typeid(T)), [] { return std::make_unique<T>(); }, model);
    }

    // Enables saving, makes a new empty dictionary, then RegisterModel(). Never throws: a manager
    // that fails to restore is logged and keeps a new record.
    void OnInit();
    // Each registered class in order: made, AutoSyn from its registration, OnInit, stored.
    void RegisterModel();

    // Stores the model under its class and calls its OnInit, unless the class already has one (then
    // nothing, and the model is dropped). Returns the stored model, or nullptr when nothing was
    // stored (also before OnInit, which logs a warning).
    template <class T>
    T* AddModel(std::unique_ptr<T> model) {
        return static_cast<T*>(AddModelImpl(std::unique_ptr<DataManagerBase>(std::move(model))));
    }

    // The instance stored under T; nullptr before OnInit, when T is not registered, or when the
    // stored object is not a T.
    template <class T>
    T* GetModel() const {
        return dynamic_cast<T*>(GetModel(std::type_index(typeid(T))));
    }
    DataManagerBase* GetModel(std::type_index t) const;
    DataManagerBase* GetModel(const std::type_info* t) const {
        return t ? GetModel(std::type_index(*t)) : nullptr;
    }

    // The save cycle: nothing while disabled (a warning each time) or before OnInit; a manager that
    // throws is logged and the others still save.
    void SaveData();
    // True when SaveData would change a file now: a manager is dirty (DataManagerBase::IsDirty);
    // false while saving is disabled. Nothing is written.
    bool SaveWouldChange() const;
    static void SetDisableSaveData(bool i);
    static bool DisabledSaveData();

    void UpdateData();
    void UpdateData(const std::vector<std::string>& DataKeys);
    void ServerUpdateDataCallBack(const std::string& key, const std::string& info);
    // Builds each named manager's text without writing it.
    void UploadData(const std::vector<std::string>& DataKeys);
    // Enables and runs a last save, releases every manager and empties the dictionary.
    void OnRelease();

    // Managers in insertion order; nothing before OnInit.
    const std::optional<std::vector<Entry>>& DataManagerDic() const { return m_DataManagerDic; }

private:
    DataManagerPool() = default;
    DataManagerBase* AddModelImpl(std::unique_ptr<DataManagerBase> model);
    DataManagerBase* FindByKey(const std::string& key) const;

    std::optional<std::vector<Entry>> m_DataManagerDic;
};

}  // namespace numerge::persistence
