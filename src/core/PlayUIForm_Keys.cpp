// The play screen at the keyboard: a cursor on the board (arrows or W A S D move it, Space or Return
// taps the cell under it), 1 to 7 press the props in the bar's order, R asks for a restart, P pauses,
// H asks for a hint. Every press is a tap at the button or cell, so whatever lies over it gets it, as
// a mouse click would. The cursor shows once a key is used and hides at the next click.
#include <algorithm>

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
    return m_cursorShown && platform::UIManager::KeyboardActive() && !GuideShown() && IsOpen() && !IsPaused();
}

std::optional<BoardPos> PlayUIForm::Cursor() const {
    if (!CursorVisible()) return std::nullopt;
    return m_cursor;
}

bool PlayUIForm::OnKey(platform::Key key, platform::KeyMods mods) {
    using platform::Key;
    if (GuideShown() || mods.ctrl) return false;
    auto move = [this](int dr, int dc) {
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
