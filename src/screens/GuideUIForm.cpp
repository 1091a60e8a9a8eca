#include "screens/GuideUIForm.h"

#include <array>
#include <memory>
#include <string>

#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"
#include "util/Messenger.h"

namespace numerge::screens {

namespace {

constexpr const char* kCellNames[9] = {"firstNode1",   "firstNode2",   "firstNode3",
                                       "secondeNode1", "secondeNode2", "secondeNode3",
                                       "thirdNode1",   "thirdNode2",   "thirdNode3"};
// Left, middle, right of each step.
constexpr int kCellValues[9] = {2, 1, 2, 6, 1, 6, 1, 2, 1};
// Queue tiles 0..4; the head is the highest index still shown.
constexpr int kSoliderValues[5] = {1, 1, -1, 5, 1};

constexpr float kShrinkSeconds = 0.05f;
constexpr float kRegrowSeconds = 0.1f;
constexpr float kSlideSeconds = 0.2f;
constexpr float kNextStepSeconds = 1.0f;

}  // namespace

// One scripted tap.
struct GuideUIForm::Step {
    int index;             // 0..2
    int tileHidden;        // the consumed head of the queue
    const char* score;     // running total after the merge
    int valueAfterAdd;     // the middle cell once the head is added
    float mergeSeconds;    // the side cells sliding in
    int valueAfterMerge;   // the middle cell after the merge
    const char* nextName;  // delayed call by name
    void (GuideUIForm::*next)();
};

void GuideUIForm::OnInit(void* userData) {
    (void)userData;
    m_cells.clear();
    m_cells.reserve(9);
    m_cellPlaces.clear();
    for (int i = 0; i < 9; ++i) {
        m_cells.emplace_back(Find(kCellNames[i]));
        m_cellPlaces.push_back(m_cells.back().GetNode()->LocalPosition());
    }
    first = Find("first");
    seconde = Find("seconde");
    third = Find("third");
    four = Find("four");
    solider = Find("solider");
    soliders.clear();
    m_soliderPlaces.clear();
    for (int k = 0; k < 5; ++k) {
        soliders.emplace_back(Find("solider_" + std::to_string(k)));
        m_soliderPlaces.push_back(soliders.back().GetNode()->LocalPosition());
    }
    txt_score = Find("txt_score");
    Bind("firstNode2", "FirstClick", [this] { FirstClick(); });
    Bind("secondeNode2", "SecondClick", [this] { SecondClick(); });
    Bind("thirdNode2", "ThirdClick", [this] { ThirdClick(); });
    Bind("btn_start", "StartGame", [this] { StartGame(); });
    Bind("btn_skip", "SkipTutorial", [this] { SkipTutorial(); });
}

void GuideUIForm::OnOpen(void* userData) {
    m_replay = userData && std::string(static_cast<const char*>(userData)) == kReplay;
    ResetSteps();
}

void GuideUIForm::ResetSteps() {
    // A step left half-played (skipped, or a replay closed) must not go on in the next opening.
    platform::Scheduler::CancelAllInvokes(*this);
    for (const platform::TweenPtr& t : m_tweens)
        if (t) t->Kill();
    m_tweens.clear();
    for (size_t i = 0; i < m_cells.size(); ++i) {
        platform::Node* n = m_cells[i].GetNode();
        n->SetLocalPosition(m_cellPlaces[i]);
        n->SetScale(1.0f);
        n->SetActive(true);
        m_cells[i].SetValue(kCellValues[i]);
    }
    for (size_t k = 0; k < soliders.size(); ++k) {
        platform::Node* n = soliders[k].GetNode();
        n->SetLocalPosition(m_soliderPlaces[k]);
        n->SetActive(true);
        soliders[k].SetValue(kSoliderValues[k]);
    }
    isFirstClick = isSecondClick = isThirdClick = false;
    txt_score->SetText("0");
    first->SetActive(true);
    seconde->SetActive(false);
    third->SetActive(false);
    four->SetActive(false);
    solider->SetActive(true);
    Find("btn_skip")->SetActive(true);
}

int GuideUIForm::OpenReplay() {
    platform::UIFormLogic* top = platform::UIManager::KeyForm();
    const std::string group = top ? top->GroupName() : "UIWindow";
    return platform::UIManager::OpenUIForm("GuideUI", group, true, const_cast<char*>(kReplay));
}

bool GuideUIForm::OnBackKey() {
    SkipTutorial();
    return true;
}

void GuideUIForm::SkipTutorial() {
    if (m_replay) {
        Close();
        return;
    }
    util::Messenger<>::Broadcast("GuideOver");
}

void GuideUIForm::FirstClick() {
    if (isFirstClick) return;
    isFirstClick = true;
    PlayStep({0, 4, "6", 2, 0.3f, 3, "ShowSecond", &GuideUIForm::ShowSecond});
}

void GuideUIForm::SecondClick() {
    if (isSecondClick) return;
    isSecondClick = true;
    PlayStep({1, 3, "24", 6, 0.2f, 7, "SHowThird", &GuideUIForm::SHowThird});
}

void GuideUIForm::ThirdClick() {
    if (isThirdClick) return;
    isThirdClick = true;
    PlayStep({2, 2, "27", 1, 0.2f, 2, "ShowComplete", &GuideUIForm::ShowComplete});
}

void GuideUIForm::PlayStep(const Step& step) {
    using namespace platform;
    // The queue slides up by one place; every target is taken before any tile moves.
    Solider(step.tileHidden).GetNode()->SetActive(false);
    std::array<Vec2, 5> targets{};
    for (int k = 0; k < step.tileHidden; ++k)
        targets[static_cast<size_t>(k)] = Solider(k + 1).GetNode()->WorldPosition();
    for (int k = step.tileHidden - 1; k >= 0; --k)
        m_tweens.push_back(DoMove(Solider(k).GetNode(), targets[static_cast<size_t>(k)], kSlideSeconds));

    // The middle cell squashes, takes the number, grows back, and the side cells merge into it.
    // Callbacks check the form is still there (a pooled form may be dropped meanwhile).
    std::weak_ptr<const void> life = LifeToken();
    NodeRef left = Cell(step.index, 0).GetNode();
    NodeRef middle = Cell(step.index, 1).GetNode();
    NodeRef right = Cell(step.index, 2).GetNode();
    m_tweens.push_back(DoScale(middle.Get(), 0.5f, kShrinkSeconds));
    m_tweens.back()->SetEase(Ease::Linear)->OnComplete([this, life, step, left, middle, right] {
        Node* mid = middle.Get();
        if (life.expired() || !mid) return;
        txt_score->SetText(step.score);
        Cell(step.index, 1).SetValue(step.valueAfterAdd);
        m_tweens.push_back(DoScale(mid, 1.0f, kRegrowSeconds));
        m_tweens.back()->SetEase(Ease::Linear)->OnComplete([this, life, step, left, middle, right] {
            Node* mid = middle.Get();
            if (life.expired() || !mid) return;
            Vec2 target = mid->WorldPosition();
            if (Node* l = left.Get())
                m_tweens.push_back(DoMove(l, target, step.mergeSeconds)->OnComplete([left] {
                    if (Node* n = left.Get()) n->SetActive(false);
                }));
            if (Node* r = right.Get())
                m_tweens.push_back(
                    DoMove(r, target, step.mergeSeconds)->OnComplete([this, life, step, right] {
                        if (life.expired()) return;
                        Cell(step.index, 1).SetValue(step.valueAfterMerge);
                        if (Node* n = right.Get()) n->SetActive(false);
                    }));
        });
    });

    // The next step comes 1 s after the tap, whether or not the merge has finished.
    auto next = step.next;
    Scheduler::Invoke(*this, step.nextName, kNextStepSeconds, [this, next] { (this->*next)(); });
}

void GuideUIForm::ShowSecond() {
    first->SetActive(false);
    seconde->SetActive(true);
}

void GuideUIForm::SHowThird() {
    seconde->SetActive(false);
    third->SetActive(true);
}

void GuideUIForm::ShowComplete() {
    third->SetActive(false);
    solider->SetActive(false);
    four->SetActive(true);
    Find("btn_skip")->SetActive(false);
}

void GuideUIForm::StartGame() {
    SkipTutorial();
}

}  // namespace numerge::screens
