#pragma once
// StartUI: the title screen. Best merge, current score, a miniature of the saved board, a banner at
// most about once a minute, and the button that starts (or resumes) the game.
#include <vector>

#include <string>
#include "core/NumberNode.h"

#include "platform/engine/UIForm.h"

namespace numerge::screens {

class StartUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    std::string MainButton() const override { return "btn_start"; }
    void OnEnable() override;
    void OnLanguageChanged() override { ShowBest(); }
    void OnOpen(void* userData) override;

    void StartGame();
    // The menu over this screen (its button, F1 or the menu key).
    void OpenMenu();
    void StartDaily();

    // The miniature, row-major: entry r * 7 + c shows row r, column c.
    const std::vector<core::NumberNode>& NumberList() const { return numberList; }
    // Paints the board preview again in the current palette.
    void RepaintTiles();
    void ShowBest();  // "Best score: N" in the player's language

private:
    platform::Node* txt_maxMergeNum = nullptr;
    platform::Node* txt_score = nullptr;
    std::vector<core::NumberNode> numberList;
};

}  // namespace numerge::screens
