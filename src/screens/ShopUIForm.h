#pragma once
// ShopUI: sells the seven props between levels, for score at one price that grows with the level, or
// for a reward video each; and hints beyond the level's own, for score at the same price.
#include <array>

#include <string>

#include "platform/engine/UIForm.h"
#include "screens/FormListeners.h"

namespace numerge::screens {

class ShopUIForm : public platform::UIFormLogic {
public:
    void OnInit(void* userData) override;
    std::string MainButton() const override { return "btn_close"; }
    bool HoldsEarlyInput() const override { return true; }
    void OnOpen(void* userData) override;
    void OnClose(bool isShutdown) override;

    void Buy(int id);
    void BuyByAd(int id);
    void BuyHint();
    void ClosePanel();
    bool OnBackKey() override;  // the back key cancels, as the dialog's own button does
    // "BuyAdSuccess": one prop of the video's purpose.
    void OnBuyAdSuccess();

    int Price() const { return m_price; }

private:
    void ShowScore();
    void ShowCounts();

    platform::Node* txt_score = nullptr;
    std::array<platform::Node*, 7> m_countTexts{};
    std::array<platform::Node*, 7> m_priceTexts{};
    platform::Node* txt_hintOwned = nullptr;
    platform::Node* txt_HintPrice = nullptr;
    int m_price = 0;
    int m_loadingId = 0;
    FormListeners m_listeners;
};

}  // namespace numerge::screens
