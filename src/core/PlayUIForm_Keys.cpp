// The play screen at the keyboard: a cursor on the board (arrows or W A S D move it, Space or Return
// taps the cell under it), 1 to 7 press the props in the bar's order, R asks for a restart, P pauses,
// H asks for a hint. With a game controller the shoulders pick a prop of the bar (a ring goes round
// it) and A, as Return, presses it; the D-pad goes back to the board. Every press is a tap at the
// button or cell, so whatever lies over it gets it, as a mouse click would. The cursor shows once a
// key is used and hides at the next click.
#include <algorithm>
#include <string>
#include <utility>

#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/UIManager.h"
#include "util/Messenger.h"

namespace numerge::core {

namespace {

constexpr platform::Color kCursorColor{255, 255, 255, 255};
constexpr platform::Color kCursorDark{31, 41, 51, 255};
constexpr float kCursorWidth = 10;
constexpr float kCellSide = 144;  // a little more than a cell, so the frame lies around it
constexpr float kPropSide = 150;  // and round a prop's button
constexpr int kPropCount = 7;
// The armed Clear and +5 buttons glow while they wait for a cell.
constexpr platform::Color kArmedColor{232, 151, 44, 255};

// Prop buttons in the bar's order, as keys 1 to 7 press them.
constexpr const char* kPropButtons[] = {"btn_fillNumberSolider", "btn_daluan",  "btn_killSomeNum",
                                        "btn_AddFive",           "btn_killRow", "btn_killCol",
                                        "btn_lastStep"};

}  // namespace

bool PlayUIForm::GuideShown() const {
    return guideMask && guideMask->ActiveInHierarchy();
}

bool PlayUIForm::UsesFocusRing() const {
    // Under the first game's guide the ring walks the guide's buttons; otherwise the cursor rules.
    return GuideShown();
}

bool PlayUIForm::CursorVisible() const {
    return m_cursorShown && m_pickedProp < 0 && platform::UIManager::KeyboardActive() && !GuideShown() &&
           IsOpen() && !IsPaused();
}

std::optional<int> PlayUIForm::PickedProp() const {
    if (m_pickedProp < 0 || !platform::UIManager::KeyboardActive() || GuideShown() || !IsOpen() || IsPaused())
        return std::nullopt;
    return m_pickedProp;
}

std::optional<BoardPos> PlayUIForm::Cursor() const {
    if (!CursorVisible()) return std::nullopt;
    return m_cursor;
}

bool PlayUIForm::OnKey(platform::Key key, platform::KeyMods mods) {
    using platform::Key;
    if (GuideShown() || mods.ctrl) return false;
    auto move = [this](int dr, int dc) {
        if (m_pickedProp >= 0) {  // back to the board, the cursor where it stood
            m_pickedProp = -1;
            m_cursorShown = true;
            return;
        }
        if (m_cursorShown) {
            m_cursor.x = std::clamp(m_cursor.x + dr, 0, kBoardRows - 1);
            m_cursor.y = std::clamp(m_cursor.y + dc, 0, kBoardCols - 1);
        }
        m_cursorShown = true;  // the first key only shows it where it stands
    };
    switch (key) {
        case Key::Up:
        case Key::W:
            move(-1, 0);
            break;
        case Key::Down:
        case Key::S:
            move(1, 0);
            break;
        case Key::Left:
        case Key::A:
            move(0, -1);
            break;
        case Key::Right:
        case Key::D:
            move(0, 1);
            break;
        case Key::Return:
        case Key::Space:
            m_cursorShown = true;
            if (m_pickedProp >= 0) {
                // The picked prop; one that asks for a cell then takes the cursor's.
                const int prop = std::exchange(m_pickedProp, -1);
                platform::UIManager::PressButton(Find(kPropButtons[prop]));
            } else {
                platform::UIManager::PressAt(CellAnchor(m_cursor));
            }
            break;
        case Key::PropPrev:
        case Key::PropNext: {
            const int step = key == Key::PropNext ? 1 : kPropCount - 1;
            m_pickedProp = m_pickedProp < 0 ? (key == Key::PropNext ? 0 : kPropCount - 1)
                                            : (m_pickedProp + step) % kPropCount;
            break;
        }
        case Key::Num1:
        case Key::Num2:
        case Key::Num3:
        case Key::Num4:
        case Key::Num5:
        case Key::Num6:
        case Key::Num7:
            m_pickedProp = -1;
            platform::UIManager::PressButton(
                Find(kPropButtons[static_cast<int>(key) - static_cast<int>(Key::Num1)]));
            break;
        case Key::R:
            platform::UIManager::PressButton(Find("btn_restart"));
            break;
        case Key::P:
            platform::UIManager::PressButton(Find("btn_pause"));
            break;
        case Key::H:
            AskHint();
            break;
        default:
            return false;
    }
    RefreshKeyboardMarks();
    return true;
}

void PlayUIForm::AskHint() {
    // As the hint button does, where the player could press it.
    platform::UIManager::PressButton(Find("btn_hint"));
}

namespace {

// A square frame of `side` drawn above the screen: dark outside and light inside, so it stands out on
// every tile colour and on the board's light back alike. Made hidden.
platform::Node* MakeFrame(platform::Node* parent, const char* name, float side) {
    using platform::Node;
    Node* mark = parent->CreateChild(name);
    mark->SetSize({side, side});
    auto frame = [mark](const char* part, float edgeSide, float width, platform::Color color) {
        Node* f = mark->CreateChild(part);
        f->SetSize({edgeSide, edgeSide});
        const float edge = (edgeSide - width) / 2;
        const platform::Vec2 places[4] = {{0, -edge}, {0, edge}, {-edge, 0}, {edge, 0}};
        for (int i = 0; i < 4; ++i) {
            Node* bar = f->CreateChild("bar");
            bar->AddImage(color, 0);
            bar->SetLocalPosition(places[i]);
            bar->SetSize(i < 2 ? platform::Vec2{edgeSide, width} : platform::Vec2{width, edgeSide});
        }
    };
    frame((std::string(name) + "_outer").c_str(), side, kCursorWidth, kCursorDark);
    frame((std::string(name) + "_inner").c_str(), side - 2 * kCursorWidth, kCursorWidth / 2, kCursorColor);
    mark->SetActive(false);
    return mark;
}

// Shows the frame on top of the screen at a world position, or hides it.
void PlaceFrame(platform::Node* root, platform::Node* mark, bool shown, platform::Vec2 world) {
    if (mark->ActiveSelf() != shown) mark->SetActive(shown);
    if (!shown) return;
    if (mark->SiblingIndex() != static_cast<int>(root->ChildCount()) - 1) mark->SetAsLastSibling();
    const platform::Vec2 at = root->WorldPosition();
    const platform::Vec2 local{world.x - at.x, world.y - at.y};
    if (mark->LocalPosition().x != local.x || mark->LocalPosition().y != local.y)
        mark->SetLocalPosition(local);
}

}  // namespace

void PlayUIForm::RefreshKeyboardMarks() {
    using platform::Node;
    // The cursor: a frame around the cell, drawn above the board; the ring round a picked prop.
    Node* cursor = m_cursorNode.Get();
    if (!cursor) {
        cursor = MakeFrame(Root(), "cursor", kCellSide);
        m_cursorNode = cursor->Ref();
    }
    const bool shown = CursorVisible();
    PlaceFrame(Root(), cursor, shown, shown ? CellAnchor(m_cursor) : platform::Vec2{});
    Node* ring = m_propRingNode.Get();
    const std::optional<int> picked = PickedProp();
    if (!ring && picked) {
        ring = MakeFrame(Root(), "prop_ring", kPropSide);
        m_propRingNode = ring->Ref();
    }
    if (ring) {
        Node* button = nullptr;
        if (picked) {
            platform::NodeRef& ref = m_propButtons[static_cast<size_t>(*picked)];
            button = ref.Get();
            if (!button) {
                button = Find(kPropButtons[*picked]);
                ref = button->Ref();
            }
        }
        PlaceFrame(Root(), ring, button != nullptr, button ? button->WorldPosition() : platform::Vec2{});
    }

    // Clear and +5 glow while armed.
    const bool armed[2] = {isUseKillSomeNum, isUseAddFive};
    const char* buttons[2] = {"btn_killSomeNum", "btn_AddFive"};
    for (int i = 0; i < 2; ++i) {
        // Looked up once: a search of the whole screen every frame costs more than the frame.
        Node* b = m_armedButtons[static_cast<size_t>(i)].Get();
        if (!b) {
            b = Find(buttons[i]);
            m_armedButtons[static_cast<size_t>(i)] = b->Ref();
        }
        platform::ImageWidget* img = b->Image();
        if (!img) continue;
        auto& saved = m_propColors[static_cast<size_t>(i)];
        if (!saved) saved = img->color;
        const platform::Color want = armed[i] ? kArmedColor : *saved;
        if (!(img->color == want)) b->SetImageColor(want);
    }
}

void PlayUIForm::OpenPause() {
    if (IsPauseOpen() || !IsOpen() || Mgr().IsFirstGame()) return;
    m_pauseUIId = platform::UIManager::OpenUIForm("PauseUI", "UIWindow", true);
}

bool PlayUIForm::IsPauseOpen() const {
    return m_pauseUIId != 0 && platform::UIManager::HasUIForm(m_pauseUIId);
}

void PlayUIForm::PauseRestart() {
    ClickRestart();
}

void PlayUIForm::PauseMenu() {
    // A move may still be settling beneath the pause: leave once it has.
    if (isHandleNode) {
        platform::Scheduler::Invoke(*this, "PauseMenu", 0.1f, [this] { PauseMenu(); });
        return;
    }
    BackMenuUI();
}

bool PlayUIForm::IsArmed(DaoJuEnum kind) const {
    if (kind == DaoJuEnum::KillSomeNum) return isUseKillSomeNum;
    if (kind == DaoJuEnum::AddFive) return isUseAddFive;
    return false;
}

}  // namespace numerge::core
