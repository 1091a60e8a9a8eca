/*
 * Sells props and hints and keeps the shop's texts in step with the game record. Opening fixes one
 * price from the level; a purchase then checks the score, raises the count, takes the price and
 * redraws. A prop paid for with a video takes two steps: the request leaves its purpose in
 * GlobalCtr and opens the loading form, and the "BuyAdSuccess" message later reads that purpose
 * back and gives the prop.
 */
#include "screens/ShopUIForm.h"

#include <string>

#include "core/Enums.h"
#include "core/GlobalCtr.h"
#include "platform/services/Log.h"
#include "screens/GameRecord.h"
#include "screens/LoadingUIForm.h"
#include "screens/ScoreMath.h"
#include "screens/Toast.h"
#include "util/Messenger.h"

namespace numerge::screens {

namespace {
// Digits the amount's box shows in full; longer amounts are shortened (K, M, B).
constexpr size_t kPriceDigits = 6;
}  // namespace

namespace {

// In prop-id order (the values of DaoJuEnum).
constexpr const char* kCountTexts[7] = {"txt_fillNumberSolider", "txt_daluan",  "txt_killSomeNum",
                                        "txt_AddFive",           "txt_killRow", "txt_killCol",
                                        "txt_lastStep"};
// Same order as the count texts, since one index serves both. OnInit walks the tables up to
// kDaoJuCount, which therefore must not exceed seven.
constexpr const char* kPriceTexts[7] = {"txt_FillNumberPrice", "txt_DaLuanPrice",  "txt_KillSomePrice",
                                        "txt_AddFivePrice",    "txt_KillRowPrice", "txt_KillColPrice",
                                        "txt_LastStepPrice"};

bool ValidPropId(int id) {
    if (id >= 0 && id < core::kDaoJuCount) return true;
    platform::Log::Error("shop: no prop with id " + std::to_string(id));
    return false;
}

}  // namespace

void ShopUIForm::OnInit(void* userData) {
    (void)userData;
    txt_score = Find("txt_score");
    // Button names end in the prop id, btn_buy0 and btn_ad0 for prop 0. The lambdas take i by
    // value, because the loop variable is gone when a button is pressed.
    for (int i = 0; i < core::kDaoJuCount; ++i) {
        m_countTexts[static_cast<size_t>(i)] = Find(kCountTexts[i]);
        m_priceTexts[static_cast<size_t>(i)] = Find(kPriceTexts[i]);
        std::string n = std::to_string(i);
        Bind("btn_buy" + n, "Buy(" + n + ")", [this, i] { Buy(i); });
        Bind("btn_ad" + n, "BuyByAd(" + n + ")", [this, i] { BuyByAd(i); });
    }
    txt_hintOwned = Find("txt_hintOwned");
    txt_HintPrice = Find("txt_HintPrice");
    Bind("btn_buy7", "BuyHint", [this] { BuyHint(); });
    Bind("btn_close", "ClosePanel", [this] { ClosePanel(); });
}

void ShopUIForm::OnOpen(void* userData) {
    (void)userData;
    auto& mgr = GameRecord();
    ShowScore();
    // Worked out once per opening, so the price shown is the price charged. Level 7 gives 100 x
    // 2^2 = 400.
    m_price = PriceForLevel(mgr.Level());
    ShowCounts();
    for (auto* t : m_priceTexts) t->SetText(AmountText(m_price, kPriceDigits));
    txt_HintPrice->SetText(AmountText(m_price, kPriceDigits));
    // Added at each opening and removed in OnClose; without the removal a reopened shop would
    // count one video twice.
    m_listeners.Add("BuyAdSuccess", util::Action<>::Bind(this, &ShopUIForm::OnBuyAdSuccess));
}

void ShopUIForm::OnClose(bool isShutdown) {
    (void)isShutdown;
    m_listeners.RemoveAll();
}

void ShopUIForm::Buy(int id) {
    if (!ValidPropId(id)) return;
    auto& mgr = GameRecord();
    // A score equal to the price is enough and leaves 0.
    if (mgr.Score() < m_price) {
        ShowToast("Toast.NotEnoughScore");
        return;
    }
    mgr.SetDaoJuCount(id, AddSaturated(mgr.DaoJuCount(id), 1));
    mgr.SetScore(mgr.Score() - m_price);
    ShowScore();
    ShowCounts();
}

void ShopUIForm::BuyHint() {
    auto& mgr = GameRecord();
    if (mgr.Score() < m_price) {
        ShowToast("Toast.NotEnoughScore");
        return;
    }
    mgr.SetHintDaoJu(AddSaturated(mgr.HintDaoJu(), 1));
    mgr.SetScore(mgr.Score() - m_price);
    ShowScore();
    ShowCounts();
}

void ShopUIForm::BuyByAd(int id) {
    if (!ValidPropId(id)) return;
    // nowRewardAdType holds one purpose at a time, so a second request during the fetch would
    // overwrite the first one's.
    if (LoadingUIForm::IsOpen(m_loadingId)) {
        platform::Log::Info("shop: a reward video is already being fetched");
        return;
    }
    // The inverse of the step in OnBuyAdSuccess: prop 0 is stored as 3, prop 6 as 9. Set before
    // the loading form opens, so the purpose is already there if the video comes at once.
    core::GlobalCtr::I().nowRewardAdType = static_cast<core::RewardAdEnum>(id + 3);
    m_loadingId = LoadingUIForm::Open();
}

void ShopUIForm::ClosePanel() {
    Close();
}

bool ShopUIForm::OnBackKey() {
    ClosePanel();
    return true;
}

// A purpose outside the seven props gives nothing; the counts are merely drawn again.
void ShopUIForm::OnBuyAdSuccess() {
    auto type = core::GlobalCtr::I().nowRewardAdType;
    int kind = static_cast<int>(type) - 3;  // FillNumber (3) ... LastStep (9) -> prop 0 ... 6
    if (kind >= 0 && kind < core::kDaoJuCount) {
        auto& mgr = GameRecord();
        mgr.SetDaoJuCount(kind, AddSaturated(mgr.DaoJuCount(kind), 1));
    }
    ShowCounts();
}

void ShopUIForm::ShowScore() {
    txt_score->SetText(std::to_string(GameRecord().Score()));
}

void ShopUIForm::ShowCounts() {
    auto& mgr = GameRecord();
    for (int i = 0; i < core::kDaoJuCount; ++i)
        m_countTexts[static_cast<size_t>(i)]->SetText(std::to_string(mgr.DaoJuCount(i)));
    txt_hintOwned->SetText(std::to_string(mgr.HintDaoJu()));
}

}  // namespace numerge::screens
