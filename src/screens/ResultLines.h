#pragma once
// What the result dialogs (Victory, Game over) say besides their figures.
#include "platform/engine/UIForm.h"

namespace numerge::screens {

// "txt_newBest": the place the level's result took among the ten best, shown only when it took one.
void ShowNewBest(platform::UIFormLogic& form);

}  // namespace numerge::screens
