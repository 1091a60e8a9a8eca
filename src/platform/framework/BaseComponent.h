#pragma once
// The framework's base module: development settings. This game has no editor; both settings stay off
// unless a test turns them on.
#include "platform/framework/GameFramework.h"
#include "platform/framework/Language.h"

namespace numerge::platform {

class BaseComponent : public FrameworkModule {
public:
    std::string_view ModuleName() const override { return "Base"; }

    // Assets read straight from the project folder (development only).
    bool EditorResourceMode() const { return m_editorResourceMode; }
    void SetEditorResourceMode(bool v) { m_editorResourceMode = v; }
    // The language a developer forces in that mode; Unspecified when none.
    Language EditorLanguage() const { return m_editorLanguage; }
    void SetEditorLanguage(Language l) { m_editorLanguage = l; }

private:
    bool m_editorResourceMode = false;
    Language m_editorLanguage = Language::Unspecified;
};

}  // namespace numerge::platform
