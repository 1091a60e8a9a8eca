#pragma once
// The entrance procedure: fixes the display language and the resource variant, then hands over to the
// splash on its first update.
#include <string>

#include "platform/framework/Language.h"
#include "platform/framework/ProcedureComponent.h"

namespace numerge::flow {

class AppStartup : public platform::ProcedureBase {
public:
    void OnEnter(platform::ProcedureOwner& procedureOwner) override;
    void OnUpdate(platform::ProcedureOwner& procedureOwner, float elapseSeconds,
                  float realElapseSeconds) override;

    // One of the seven languages the game ships dictionaries for, else English.
    static bool IsSupportedLanguage(platform::Language language);
    static platform::Language SupportedOrEnglish(platform::Language language);
    // English "en-us", ChineseTraditional "zh-tw", every other language "zh-cn".
    static std::string ResourceVariantFor(platform::Language language);

private:
    void InitLanguageSettings();
    void InitCurrentVariant();
};

}  // namespace numerge::flow
