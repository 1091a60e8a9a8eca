// The play screen at the keyboard: a cursor on the board (arrows or W A S D move it, Space or Return
// taps the cell under it), 1 to 7 press the props in the bar's order, R asks for a restart, P pauses,
// H asks for a hint. A game controller's shoulders walk the ring over the props of the bar (A, as
// Return, then uses the one it is on; the D-pad goes back to the board). Every press is a tap at the button or cell, so whatever lies over it gets it, as
// a mouse click would. The cursor shows once a key is used and hides at the next click.
#include <algorithm>
#include <iterator>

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

// Prop buttons in the bar's order, as keys 1 to 7 press them.
constexpr const char* kPropButtons[] = {"btn_fillNumberSolider", "btn_daluan",  "btn_killSomeNum",
                                        "btn_AddFive",           "btn_killRow", "btn_killCol",
                                        "btn_lastStep"};
// What Tab walks after the board: the props, then the screen's buttons.
constexpr const char* kBarButtons[] = {
    "btn_fillNumberSolider", "btn_daluan", "btn_killSomeNum", "btn_AddFive", "btn_killRow", "btn_killCol",
    "btn_lastStep",          "btn_hint",   "btn_pause",       "btn_restart", "btn_back"};
constexpr int kBarCount = static_cast<int>(std::size(kBarButtons));
constexpr platform::Color kRingColor{255, 183, 3, 255};
constexpr float kRingWidth = 8;

}  // namespace

bool PlayUIForm::GuideShown() const {
    return guideMask && guideMask->ActiveInHierarchy();
}

bool PlayUIForm::UsesFocusRing() const {
    // Under the first game's guide the ring walks the guide's buttons; otherwise the cursor rules.
    return GuideShown();
}

bool PlayUIForm::CursorVisible() const {
    return m_cursorShown && m_barFocus < 0 && platform::UIManager::KeyboardActive() && !GuideShown() &&
           IsOpen() && !IsPaused();
}

std::string PlayUIForm::FocusedBarButton() const {
    if (m_barFocus < 0 || !platform::UIManager::KeyboardActive() || GuideShown()) return {};
    return kBarButtons[m_barFocus];
}

std::optional<BoardPos> PlayUIForm::Cursor() const {
    if (!CursorVisible()) return std::nullopt;
    return m_cursor;
}

bool PlayUIForm::OnKey(platform::Key key, platform::KeyMods mods) {
    using platform::Key;
    if (GuideShown() || mods.ctrl) return false;
    if (key == Key::Tab) {
        // From the board into the bar and round again: board, the props, the buttons, the board.
        m_barFocus += mods.shift ? -1 : 1;
        if (m_barFocus >= kBarCount) m_barFocus = -1;
        if (m_barFocus < -1) m_barFocus = kBarCount - 1;
        RefreshKeyboardMarks();
        return true;
    }
    if (key == Key::PropPrev || key == Key::PropNext) {
        // Round the props alone, from wherever the ring or the cursor is.
        const int props = static_cast<int>(std::size(kPropButtons));
        const bool onProp = m_barFocus >= 0 && m_barFocus < props;
        if (key == Key::PropNext)
            m_barFocus = onProp ? (m_barFocus + 1) % props : 0;
        else
            m_barFocus = onProp ? (m_barFocus + props - 1) % props : props - 1;
        RefreshKeyboardMarks();
        return true;
    }
    if ((key == Key::Return || key == Key::Space) && m_barFocus >= 0) {
        platform::UIManager::PressButton(Find(kBarButtons[m_barFocus]));
        RefreshKeyboardMarks();
        return true;
    }
    auto move = [this](int dr, int dc) {
        if (m_barFocus >= 0) {
            m_barFocus = -1;  // back on the board, where the cursor stood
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
            platform::UIManager::PressAt(CellAnchor(m_cursor));
            break;
        case Key::Num1:
        case Key::Num2:
        case Key::Num3:
        case Key::Num4:
        case Key::Num5:
        case Key::Num6:
        case Key::Num7:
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

void PlayUIForm::RefreshKeyboardMarks() {
    using platform::Node;
    // The cursor: a frame around the cell, drawn above the board.
    Node* cursor = m_cursorNode.Get();
    if (!cursor) {
        // Two frames, dark outside and light inside, so it stands out on every tile colour and on
        // the board's light back alike.
        cursor = Root()->CreateChild("cursor");
        cursor->SetSize({kCellSide, kCellSide});
        auto frame = [cursor](const char* name, float side, float width, platform::Color color) {
            Node* f = cursor->CreateChild(name);
            f->SetSize({side, side});
            const float edge = (side - width) / 2;
            const platform::Vec2 places[4] = {{0, -edge}, {0, edge}, {-edge, 0}, {edge, 0}};
            for (int i = 0; i < 4; ++i) {
                Node* bar = f->CreateChild("bar");
                bar->AddImage(color, 0);
                bar->SetLocalPosition(places[i]);
                bar->SetSize(i < 2 ? platform::Vec2{side, width} : platform::Vec2{width, side});
            }
        };
        frame("cursor_outer", kCellSide, kCursorWidth, kCursorDark);
        frame("cursor_inner", kCellSide - 2 * kCursorWidth, kCursorWidth / 2, kCursorColor);
        cursor->SetActive(false);
        m_cursorNode = cursor->Ref();
    }
    const bool shown = CursorVisible();
    if (cursor->ActiveSelf() != shown) cursor->SetActive(shown);
    if (shown) {
        if (cursor->SiblingIndex() != static_cast<int>(Root()->ChildCount()) - 1) cursor->SetAsLastSibling();
        const platform::Vec2 world = CellAnchor(m_cursor), root = Root()->WorldPosition();
        const platform::Vec2 local{world.x - root.x, world.y - root.y};
        if (cursor->LocalPosition().x != local.x || cursor->LocalPosition().y != local.y)
            cursor->SetLocalPosition(local);
    }

    // The ring on the bar's button that Tab reached.
    const int ringAt =
        m_barFocus >= 0 && platform::UIManager::KeyboardActive() && !GuideShown() && IsOpen() && !IsPaused()
            ? m_barFocus
            : -1;
    if (ringAt != m_barRingAt) {
        if (Node* old = m_barRing.Get()) platform::Destroy(old);
        m_barRing = {};
        m_barRingAt = ringAt;
        if (ringAt >= 0) {
            Node* button = Find(kBarButtons[ringAt]);
            const platform::Vec2 size{button->Size().x + 2 * kRingWidth + 8,
                                      button->Size().y + 2 * kRingWidth + 8};
            Node* ring = Root()->CreateChild("barRing");
            ring->SetSize(size);
            const platform::Vec2 world = button->WorldPosition(), root = Root()->WorldPosition();
            ring->SetLocalPosition({world.x - root.x, world.y - root.y});
            const platform::Vec2 places[4] = {{0, -(size.y - kRingWidth) / 2},
                                              {0, (size.y - kRingWidth) / 2},
                                              {-(size.x - kRingWidth) / 2, 0},
                                              {(size.x - kRingWidth) / 2, 0}};
            for (int i = 0; i < 4; ++i) {
                Node* bar = ring->CreateChild("bar");
                bar->AddImage(kRingColor, 0);
                bar->SetLocalPosition(places[i]);
                bar->SetSize(i < 2 ? platform::Vec2{size.x, kRingWidth} : platform::Vec2{kRingWidth, size.y});
            }
            m_barRing = ring->Ref();
        }
    }

    // Clear and +5 glow while armed.
    PaintDaoJuButton(static_cast<int>(DaoJuEnum::KillSomeNum));
    PaintDaoJuButton(static_cast<int>(DaoJuEnum::AddFive));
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
    // A move may still be settling beneath the pause: leave once it has, unless what the move
    // brought up (the end of the run) or the player opened meanwhile stands over the board by then
    // (BackMenuUI checks).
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
