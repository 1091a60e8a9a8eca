// The form manager: groups, serial ids, cover / reveal / pause / resume, the pool, input blocking and
// the layout loader's errors.
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "platform/engine/LayoutLoader.h"

namespace numerge::platform::testing {
namespace {

// Drives UIManager through its static functions and checks which callbacks forms get, in what
// order, and which errors bad input raises. The fixture points g_log at its own log and registers
// A, B and C with Recorder logic, which appends an entry such as "A.Open" per callback. Take turns
// the log into one string and empties it, so a check reads just what happened since the last Take.
// The serial id that OpenUIForm returns is what later calls use to look up or close that form.
// Tests on taps, layouts and errors use small logic classes of their own instead of Recorder.
std::vector<std::string>* g_log = nullptr;

// Logs through g_log because the factory lambda captures nothing and so cannot hand it the
// fixture. It must not get a logged callback outside SetUp to TearDown, as Note dereferences the
// pointer unchecked.
struct Recorder : UIFormLogic {
    int updates = 0;
    void Note(const char* step) { g_log->push_back(Name() + "." + step); }
    void OnInit(void*) override { Note("Init"); }
    void OnOpen(void*) override { Note("Open"); }
    void OnClose(bool) override { Note("Close"); }
    void OnCover() override { Note("Cover"); }
    void OnReveal() override { Note("Reveal"); }
    void OnPause() override { Note("Pause"); }
    void OnResume() override { Note("Resume"); }
    // Counted, not logged: an entry per frame would drown the call strings that Take returns.
    void OnUpdate(float, float) override { ++updates; }
};

class UIManagerTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        g_log = &log;
        for (const char* name : {"A", "B", "C"}) Register(name);
    }
    // The harness goes first, while g_log still points at the log, so a callback that reaches a
    // Recorder during the shutdown still has somewhere to write.
    void TearDown() override {
        PlatformTest::TearDown();
        g_log = nullptr;
    }
    // The same name ties layout file and factory together. Both must exist before the form is
    // opened, or OpenUIForm throws.
    void Register(const std::string& name) {
        WriteLayout(name, R"({"children": [{"name": "txt", "text": {"value": "x"}}]})");
        UIManager::RegisterForm(name, [] { return std::make_unique<Recorder>(); });
    }
    // Joins the entries with single spaces, "" when nothing was called, and clears the log so the
    // next check starts from nothing.
    std::string Take() {
        std::string out;
        for (const auto& s : log) out += (out.empty() ? "" : " ") + s;
        log.clear();
        return out;
    }
    std::vector<std::string> log;
};

// A form that opens gets its own calls before the one beneath is covered and then paused; on
// closing, the leaving form finishes first, then the one beneath is resumed and revealed. Groups
// do not affect each other: C in UIPop leaves B alone. A reused instance still gets a new id, as B
// does going from 2 to 4.
TEST_F(UIManagerTest, GroupRefreshGivesExpectedCallbacksForOpenCloseSequence) {
    struct Step {
        const char* action;  // "open NAME GROUP PAUSE" or "close SERIAL"
        int serial;          // expected id of an open
        const char* calls;
    };
    const Step steps[] = {
        {"open A UIWindow 0", 1, "A.Init A.Open A.Resume A.Reveal"},
        {"open B UIWindow 1", 2, "B.Init B.Open B.Resume B.Reveal A.Cover A.Pause"},
        {"open C UIPop 0", 3, "C.Init C.Open C.Resume C.Reveal"},
        {"close 2", 0, "B.Cover B.Pause B.Close A.Resume A.Reveal"},
        {"open B UIWindow 0", 4, "B.Open B.Resume B.Reveal A.Cover"},  // reused: no Init
        {"close 1", 0, "A.Pause A.Close"},                             // covered already
        {"open A UIWindow 1", 5, "A.Open A.Resume A.Reveal B.Cover B.Pause"},
        {"close 3", 0, "C.Cover C.Pause C.Close"},
        {"close 5", 0, "A.Cover A.Pause A.Close B.Resume B.Reveal"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        // The widths in the sscanf format are one less than these sizes, which leaves room for the
        // terminating zero.
        char name[8] = {}, group[16] = {};
        int pause = 0, serial = 0;
        // A "close" action fails at its first letter and yields 0 conversions, so 3 tells the two
        // kinds of action apart.
        if (std::sscanf(s.action, "open %7s %15s %d", name, group, &pause) == 3) {
            EXPECT_EQ(UIManager::OpenUIForm(name, group, pause != 0), s.serial);
        } else {
            ASSERT_EQ(std::sscanf(s.action, "close %d", &serial), 1);
            UIManager::CloseUIForm(serial);
        }
        EXPECT_EQ(Take(), s.calls);
    }
    // Id 5 was closed by the last step, while 99 was never given out; both must raise the same
    // error type.
    try {
        UIManager::CloseUIForm(5);
        FAIL() << "closing a closed id must throw";
    } catch (const FormError& e) {
        EXPECT_STREQ(e.what(), "Can not find UI form '5'.");
    }
    EXPECT_THROW(UIManager::CloseUIForm(99), FormError);
}

TEST_F(UIManagerTest, TheFirstFormWaitEndsWhenAFormOpensTheLimitPassesOrTheFrameSaysStop) {
    struct Case {
        int opensAt;  // the frame that opens a form (0: none does)
        int stopsAt;  // the frame that returns false (0: none does)
        int limit;
        bool opened;
        int framesRun;
    };
    const Case cases[] = {
        {3, 0, 10, true, 3},    // a form after three frames: no fourth frame
        {0, 0, 10, false, 10},  // never: the limit
        {0, 4, 10, false, 4},   // the frame ends the wait (a deadline, a closed window)
        {4, 4, 10, true, 4},    // the last frame opened one: the form counts
    };
    for (const Case& c : cases) {
        int frames = 0;
        bool opened = UIManager::RunUntilFirstForm(
            [&] {
                ++frames;
                // Opens before the stop value is returned, so in the case {4, 4} both happen in
                // one frame and the form has to win.
                if (frames == c.opensAt) UIManager::OpenUIForm("A", "UIWindow", false);
                return frames != c.stopsAt;
            },
            c.limit);
        EXPECT_EQ(opened, c.opened) << c.opensAt << " " << c.stopsAt;
        EXPECT_EQ(frames, c.framesRun) << c.opensAt << " " << c.stopsAt;
        // A form left open would end the next case's wait before its first frame.
        for (UIFormLogic* f : UIManager::OpenForms()) UIManager::CloseUIForm(f->SerialId());
    }
    // A form already open: no frame at all.
    UIManager::OpenUIForm("A", "UIWindow", false);
    int frames = 0;
    // The callback would count itself if it ran, so a count of 0 proves it was not called.
    EXPECT_TRUE(UIManager::RunUntilFirstForm([&] { return ++frames > 0; }, 10));
    EXPECT_EQ(frames, 0);
}

// C on top pauses nothing, yet A stays paused, because B between them was opened with the pause
// flag and that still holds for what lies below it.
TEST_F(UIManagerTest, PausedFormsAreHiddenAndSkipTheirStepAndStepsStopAtTheFirstPaused) {
    int a = UIManager::OpenUIForm("A", "UIWindow", false);
    int b = UIManager::OpenUIForm("B", "UIWindow", true);
    int c = UIManager::OpenUIForm("C", "UIWindow", false);
    harness->Advance(0.5);
    // The casts are valid because Register gives A, B and C a Recorder as their logic.
    auto* fa = static_cast<Recorder*>(UIManager::GetUIForm(a));
    auto* fb = static_cast<Recorder*>(UIManager::GetUIForm(b));
    auto* fc = static_cast<Recorder*>(UIManager::GetUIForm(c));
    // Half a second at 60 frames a second makes 30 steps.
    EXPECT_EQ(fc->updates, 30);
    EXPECT_EQ(fb->updates, 30);  // covered but not paused: C does not pause what it covers
    EXPECT_EQ(fa->updates, 0);
    EXPECT_TRUE(fb->IsCovered());
    EXPECT_FALSE(fb->IsPaused());
    EXPECT_TRUE(fa->IsPaused());
    EXPECT_FALSE(fa->Root()->ActiveSelf());
    EXPECT_TRUE(fb->Root()->ActiveSelf());
}

TEST_F(UIManagerTest, ClosedFormsArePooledReusedAndExpire) {
    int a = UIManager::OpenUIForm("A", "UIWindow", false);
    UIFormLogic* first = UIManager::GetUIForm(a);
    UIManager::CloseUIForm(a);
    EXPECT_EQ(UIManager::PooledCount(), 1u);
    int again = UIManager::OpenUIForm("A", "UIWindow", false);
    // The same pointer shows that the instance itself came back from the pool, not an equal new
    // one.
    EXPECT_EQ(UIManager::GetUIForm(again), first);
    EXPECT_EQ(UIManager::PooledCount(), 0u);
    UIManager::CloseUIForm(again);

    // Twenty different names, so no form can reuse another's instance. With the pooled A that
    // makes 21 closed forms, of which the pool keeps 16.
    for (int i = 0; i < 20; ++i) Register("F" + std::to_string(i));
    std::vector<int> ids;
    for (int i = 0; i < 20; ++i)
        ids.push_back(UIManager::OpenUIForm("F" + std::to_string(i), "UIPop", false));
    for (int id : ids) UIManager::CloseUIForm(id);
    EXPECT_EQ(UIManager::PooledCount(), 16u);
    // No game time has passed since the forms closed, so the two advances bracket the expiry:
    // still there at 59 s, gone at 61 s.
    harness->Advance(59.0);
    EXPECT_EQ(UIManager::PooledCount(), 16u);
    harness->Advance(2.0);
    EXPECT_EQ(UIManager::PooledCount(), 0u);
    // Drops the entries of the forms opened above, so the next check sees just A's calls.
    Take();
    UIManager::OpenUIForm("A", "UIWindow", false);
    EXPECT_EQ(Take(), "A.Init A.Open A.Resume A.Reveal");  // a new instance after expiry
}

TEST_F(UIManagerTest, DialogBackdropBlocksTapsAndDisabledButtonsSwallowThem) {
    // Positions count from the screen's centre, (540, 960): btn_go lies there and btn_off at y 960
    // + 400 = 1360. Later siblings lie on top, so btn_off covers the middle of the larger
    // under_off.
    WriteLayout("Board", R"({"children": [
        {"name": "btn_go", "pos": [0, 0], "size": [300, 120], "button": {"handler": "Go"}},
        {"name": "under_off", "pos": [0, 400], "size": [600, 300], "button": {"handler": "Under"}},
        {"name": "btn_off", "pos": [0, 400], "size": [300, 120], "button": {"handler": "Off", "interactable": false}}]})");
    // The mask fills the whole 1080 x 1920 screen but is listed before btn_ok, which therefore
    // stays above it and can still be pressed.
    WriteLayout("Dialog", R"({"children": [
        {"name": "mask", "size": [1080, 1920], "blocker": true},
        {"name": "btn_ok", "pos": [0, -600], "size": [300, 120], "button": {"handler": "Ok"}}]})");
    int go = 0, ok = 0, under = 0;
    struct Board : UIFormLogic {};
    UIManager::RegisterForm("Board", [] { return std::make_unique<Board>(); });
    UIManager::RegisterForm("Dialog", [] { return std::make_unique<Board>(); });
    int board = harness->OpenForm("Board", "UIWindow", false);
    UIFormLogic* f = UIManager::GetUIForm(board);
    f->Bind("btn_go", "Go", [&] { ++go; });
    f->Bind("under_off", "Under", [&] { ++under; });

    EXPECT_EQ(harness->Tap({540, 960})->Name(), "btn_go");
    EXPECT_EQ(go, 1);
    // The disabled button lies over a live one and takes the tap without acting.
    EXPECT_EQ(harness->Tap({540, 1360})->Name(), "btn_off");
    EXPECT_EQ(under, 0);
    // Outside all three buttons: the widest, under_off, starts at x = 540 - 300 = 240.
    EXPECT_EQ(harness->Tap({5, 5}), nullptr);

    int dialog = harness->OpenForm("Dialog", "UIPop", false);
    UIManager::GetUIForm(dialog)->Bind("btn_ok", "Ok", [&] { ++ok; });
    EXPECT_EQ(UIManager::NodeAt({540, 960})->Name(), "mask");  // what a tap would reach
    EXPECT_TRUE(harness->Press("Go"));                         // found, but the backdrop takes the tap
    EXPECT_EQ(harness->Tap({540, 960})->Name(), "mask");
    // Still 1 from the tap before the dialog opened: neither the press nor the tap got through the
    // mask.
    EXPECT_EQ(go, 1);
    EXPECT_TRUE(harness->Press("Ok"));
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(harness->Press("Nothing"));
}

TEST_F(UIManagerTest, BadFormsAndLayoutsGiveErrorsNamingTheFormAndPlace) {
    struct Plain : UIFormLogic {};
    struct NeedsWidget : UIFormLogic {
        // Fails inside the form's own callback, after its layout has loaded, so this error comes
        // from a later stage than the layout errors.
        void OnInit(void*) override { Find("btn_missing"); }
    };
    auto plain = [] { return std::make_unique<Plain>(); };
    // Registered with no layout written, so the missing asset is what fails.
    UIManager::RegisterForm("NoLayout", plain);
    UIManager::RegisterForm("Broken", plain);
    UIManager::RegisterForm("BadMember", plain);
    UIManager::RegisterForm("Needs", [] { return std::make_unique<NeedsWidget>(); });
    WriteLayout("Broken", "{\"children\": [");
    WriteLayout("BadMember", R"({"children": [{"name": "a", "children": [{"name": "b", "pos": [1]}]}]})");
    WriteLayout("Needs", R"({"children": []})");
    UIManager::RegisterForm("Huge", plain);
    // 1e999 is beyond the range of a double; the parser must refuse it rather than pass on an
    // infinite position.
    WriteLayout("Huge", R"({"children": [{"name": "a", "pos": [1e999, 0]}]})");
    UIManager::RegisterForm("Deep", plain);
    std::string deep = R"({"name": "n"})";
    // Each pass wraps the text so far in one more parent, so 200 passes give 201 nested nodes,
    // well past the limit of 64.
    for (int i = 0; i < 200; ++i) deep = R"({"name": "n", "children": [)" + deep + "]}";
    WriteLayout("Deep", deep);

    struct Case {
        const char* form;
        const char* fragment;
    };
    for (Case c :
         {Case{"Nope", "UI form 'Nope' is not registered"},
          Case{"NoLayout", "layout 'NoLayout': asset 'Assets/Pellago/UI/NoLayout.json' not found"},
          Case{"Broken", "layout 'Broken': malformed JSON"},
          Case{"BadMember", "layout 'BadMember': children[0].children[0].pos must be [x, y]"},
          Case{"Needs", "Form 'Needs': widget 'btn_missing' not found"},
          Case{"Huge", "layout 'Huge': malformed JSON"}, Case{"Deep", "nests deeper than 64 levels"}}) {
        SCOPED_TRACE(c.form);
        // Caught by hand rather than with EXPECT_THROW because the message is checked too.
        try {
            UIManager::OpenUIForm(c.form, "UIWindow", false);
            ADD_FAILURE() << "expected an error";
        } catch (const FormError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(UIManager::OpenForms().empty());  // nothing half-open is left behind
    EXPECT_THROW(UIManager::OpenUIForm("A", "NoGroup", false), FormError);
    EXPECT_THROW(LayoutLoader::Load("../A"), FormError);
}

TEST_F(UIManagerTest, LayoutTreeKeepsPositionsRelativeToParentCentres) {
    WriteLayout("Tree", R"({"children": [{"name": "panel", "pos": [100, -200], "scale": 2,
        "children": [{"name": "img_dot", "pos": [10, 10], "image": {"color": "#FF8000", "radius": 8}},
                     {"name": "txt_hint", "text": {"key": "Hint", "value": "Tap!", "size": 40}}]}]})");
    struct Plain : UIFormLogic {};
    UIManager::RegisterForm("Tree", [] { return std::make_unique<Plain>(); });
    harness->OpenForm("Tree", "UIWindow", false);
    // The panel's centre is (540 + 100, 960 - 200) = (640, 760). Its scale of 2 turns the dot's
    // offset of 10 into 20, giving (660, 780).
    EXPECT_EQ(harness->Position("panel"), (Vec2{640, 760}));
    EXPECT_EQ(harness->Position("img_dot"), (Vec2{660, 780}));  // scaled by the parent
    EXPECT_EQ(harness->ImageColor("img_dot"), Color::Parse("#FF8000"));
    EXPECT_EQ(harness->Text("txt_hint"), "Tap!");
    EXPECT_THROW(harness->Text("txt_none"), FormError);
}

}  // namespace
}  // namespace numerge::platform::testing

namespace numerge::platform::testing {
namespace {

// A form that, while opening, adds a group and opens and closes forms of its own (an ad overlay
// shown at once) must leave the manager consistent.
TEST_F(UIManagerTest, FormsMayAddGroupsAndOpenOrCloseFormsWhileOpening) {
    struct Busy : UIFormLogic {
        void OnOpen(void*) override {
            // Adding many groups while Busy is still being opened would expose a manager that
            // holds on to a reference into a container that grows meanwhile.
            for (int i = 0; i < 8; ++i) UIManager::AddGroup("Overlay" + std::to_string(i));
            int inner = UIManager::OpenUIForm("C", "Overlay7", false);
            UIManager::CloseUIForm(inner);
            // Closes itself before OpenUIForm has returned, so the caller receives the id of a
            // form that is already gone.
            Close();
        }
    };
    WriteLayout("Busy", R"({"children": []})");
    UIManager::RegisterForm("Busy", [] { return std::make_unique<Busy>(); });
    UIManager::OpenUIForm("A", "UIWindow", false);
    int busy = UIManager::OpenUIForm("Busy", "UIWindow", false);
    EXPECT_FALSE(UIManager::HasUIForm(busy));
    // ASSERT, not EXPECT, because the next lines index the first element.
    ASSERT_EQ(UIManager::OpenForms().size(), 1u);
    EXPECT_EQ(UIManager::OpenForms()[0]->Name(), "A");
    // A was beneath Busy in the same group, so Busy's early close must leave it uncovered.
    EXPECT_FALSE(UIManager::OpenForms()[0]->IsCovered());
}

}  // namespace
}  // namespace numerge::platform::testing
