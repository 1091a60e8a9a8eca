#pragma once
// The dictionary parser the game installs into the localization module. A dictionary file is a JSON
// array of language blocks {"language": "English", "dic": {"key": "text", ...}}; the blocks of the
// current language are added in file order, the others skipped.
#include <optional>
#include <string>
#include <vector>

#include "platform/framework/LocalizationComponent.h"
#include "screens/LocalizationSerializableObject.h"

namespace numerge::screens {

class JsonLocallizationHelper : public platform::DefaultLocalizationHelper {
public:
    // True when every entry of the current language's blocks was added (also when there was none);
    // false for text that is not a list of blocks, and at the first refused or empty key (entries
    // added before it stay).
    bool ParseData(platform::LocalizationComponent& localizationManager, const std::string& dictionaryString,
                   void* userData) override;

    // The blocks of a dictionary text; nothing (with the reason in `error`) when it is not a JSON array
    // of blocks with string languages and string-to-string entries.
    static std::optional<std::vector<LocalizationSerializableObject>> Deserialize(
        const std::string& text, std::string* error = nullptr);
};

}  // namespace numerge::screens
