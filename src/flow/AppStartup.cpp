/*
 * Picks the display language, then the resource variant that follows from it, and leaves for the
 * next procedure on the first update. Languages outside the supported set fall back to English
 * before the variant is chosen. Editor resource mode takes a shorter path: no variant is set, and
 * a forced language is only stored in the settings.
 */
#include "flow/AppStartup.h"

#include "flow/MyGameEntry.h"
#include "flow/PaletteSetting.h"
#include "flow/ProcedureSplash.h"

namespace numerge::flow {

using platform::Language;

bool AppStartup::IsSupportedLanguage(Language language) {
    switch (language) {
        case Language::ChineseSimplified:
        case Language::ChineseTraditional:
        case Language::English:
        case Language::French:
        case Language::German:
        case Language::Japanese:
        case Language::Korean:
            return true;
        default:
            return false;
    }
}

Language AppStartup::SupportedOrEnglish(Language language) {
    return IsSupportedLanguage(language) ? language : Language::English;
}

std::string AppStartup::ResourceVariantFor(Language language) {
    if (language == Language::English) return "en-us";
    if (language == Language::ChineseTraditional) return "zh-tw";
    return "zh-cn";
}

void AppStartup::OnEnter(platform::ProcedureOwner& procedureOwner) {
    // The language comes first because InitCurrentVariant reads it back from Localization: an
    // unsupported one has become English by then and gets "en-us", where its own value would give
    // "zh-cn".
    InitLanguageSettings();
    InitCurrentVariant();
    InitPalette();
    platform::ProcedureBase::OnEnter(procedureOwner);
}

void AppStartup::OnUpdate(platform::ProcedureOwner& procedureOwner, float elapseSeconds,
                          float realElapseSeconds) {
    platform::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    ChangeState<ProcedureSplash>(procedureOwner);
}

void AppStartup::InitLanguageSettings() {
    if (MyGameEntry::Base->EditorResourceMode() &&
        MyGameEntry::Base->EditorLanguage() != Language::Unspecified) {
        // A developer's forced language is remembered in the settings; nothing else changes.
        MyGameEntry::Setting->SetInt("Setting.Language",
                                     static_cast<int>(MyGameEntry::Base->EditorLanguage()));
        MyGameEntry::Setting->Save();
        return;
    }
    // Also reached in editor resource mode when no language is forced.
    MyGameEntry::Localization->SetLanguage(SupportedOrEnglish(MyGameEntry::Localization->GetLanguage()));
}

void AppStartup::InitCurrentVariant() {
    if (MyGameEntry::Base->EditorResourceMode()) return;
    MyGameEntry::Resource->SetCurrentVariant(ResourceVariantFor(MyGameEntry::Localization->GetLanguage()));
}

}  // namespace numerge::flow
