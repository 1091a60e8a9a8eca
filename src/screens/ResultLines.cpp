/*
 * Shows or hides the optional best-place line of a result form: place 3 puts "3" into the text, 0
 * or less hides it.
 */
#include "screens/ResultLines.h"

#include <string>

#include "core/Statistics.h"
#include "core/Texts.h"

namespace numerge::screens {

void ShowNewBest(platform::UIFormLogic& form) {
    platform::Node* line = form.TryFind("txt_newBest");
    if (!line) return;
    const int place = core::Statistics::I().LastNewBest();
    line->SetActive(place > 0);
    if (place > 0) line->SetText(core::Localized("Result.NewBest", {std::to_string(place)}));
}

}  // namespace numerge::screens
