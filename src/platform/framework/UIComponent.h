#pragma once
// The UI module: the framework's face of the form manager (forms opened by short name into a group,
// answered with a serial id).
#include <string>

#include "platform/engine/UIManager.h"
#include "platform/framework/GameFramework.h"

namespace numerge::platform {

class UIComponent : public FrameworkModule {
public:
    std::string_view ModuleName() const override { return "UI"; }

    int OpenUIForm(const std::string& name, const std::string& group, bool pauseCoveredUIForm,
                   void* userData = nullptr) {
        return UIManager::OpenUIForm(name, group, pauseCoveredUIForm, userData);
    }
    void CloseUIForm(int serialId) { UIManager::CloseUIForm(serialId); }
    bool HasUIForm(int serialId) const { return UIManager::HasUIForm(serialId); }
    UIFormLogic* GetUIForm(int serialId) const { return UIManager::GetUIForm(serialId); }
    UIFormLogic* GetUIForm(const std::string& name) const { return UIManager::GetUIForm(name); }
};

}  // namespace numerge::platform
