#include "window/template_window_proc.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "support/scratch_window.h"
#include "support/swapped_seam.h"
#include "window/template_block.h"
#include "window_test_support.h"

namespace {

// The strings are copied, since the caller's pointers need not outlive the call. For parameters
// and directory only their being non-null is kept.
struct ShellCall {
  HWND owner;
  std::string verb, file;
  bool parameters, directory;
  INT show;
};
// Global because the recorder is a plain function without access to the fixture. It outlasts a
// test, so SetUp empties it.
std::vector<ShellCall> gShellCalls;

// Has the signature of ShellExecuteA, because ShellOpen holds one or the other.
HINSTANCE WINAPI RecordShellOpen(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                 LPCSTR directory, INT show) {
  gShellCalls.push_back({owner, verb ? verb : "", file ? file : "", parameters != nullptr,
                         directory != nullptr, show});
  // ShellExecuteA reports success with a value above 32, so the caller sees a successful start.
  return reinterpret_cast<HINSTANCE>(42);
}

// Works on a copy and replaces the rectangle that MakeControl derives from the id, so the mouse
// points can be fixed numbers.
TemplateControl Placed(TemplateControl control, int32_t x, int32_t y, int32_t w, int32_t h) {
  control.x = x;
  control.y = y;
  control.width = w;
  control.height = h;
  return control;
}

// Packs x into the low word and y into the high word, as mouse messages carry client coordinates.
LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }
// Inside the first link, which covers x 10 to 160 and y 10 to 28.
const LPARAM kOnLink = Point(20, 15);
// The second link starts at y 28, exactly where the first ends, so no gap separates them.
const LPARAM kOnSecondLink = Point(20, 32);  // the link just below the first
const LPARAM kOnPlain = Point(20, 45);
const LPARAM kOnHiddenLink = Point(20, 130);
const LPARAM kOnDisabledLink = Point(20, 155);
const LPARAM kOnBesideButton = Point(170, 15);  // the button right of the first link
// Below every control: the lowest one, the Finish button, ends at y 173.
const LPARAM kOnBackground = Point(300, 250);

// Writes text= before link=, the order in which the engine recognises a link. The sentinel colour
// makes the link start in the system's window text colour, which ExpectNotHovering compares with.
TemplateControl Link(uint32_t id, const std::string& shown, const std::string& target,
                     uint32_t style = WS_CHILD | WS_VISIBLE) {
  TemplateControl link = MakeControl(
      kStaticControl, id, "hyperlink:text=\"" + shown + "\" link=\"" + target + "\"", style);
  link.textColour = kWindowTextSentinel;
  return link;
}

class WindowProc : public testing::Test {
protected:
  const SwappedSeam<decltype(ShellOpen)> shellOpen_{ShellOpen, RecordShellOpen};

  void SetUp() override {
    gShellCalls.clear();
    WindowTemplate stored = PlainWindow();
    TemplateControl link = Link(3, "Read me", "readme.txt");
    TemplateControl edit =
        MakeControl(kEditControl, 6, "read only", WS_CHILD | WS_VISIBLE | ES_READONLY);
    TemplateControl check = MakeControl(3, 15, "Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX);
    TemplateControl list = MakeControl(kListBoxControl, 7, "");
    list.backgroundColour = kTransparentSentinel;
    TemplateControl bitmap = MakeControl(kStaticControl, 8, "", WS_CHILD | WS_VISIBLE | SS_BITMAP);
    bitmap.subtype = kStaticBitmap;
    bitmap.backgroundColour = kTransparentSentinel;
    stored.controls = {
        Placed(link, 10, 10, 150, 18),
        Placed(MakeControl(kStaticControl, 1, "Plain"), 10, 40, 150, 18),
        Placed(edit, 10, 70, 150, 20),
        Placed(check, 10, 100, 150, 18),
        Placed(list, 200, 10, 150, 80),
        Placed(bitmap, 200, 100, 40, 40),
        Placed(MakeControl(kButtonControl, 55, "Finish"), 200, 150, 75, 23),
        Placed(Link(4, "Licence", "licence.txt"), 10, 28, 150, 12),
        // A step marker not shown yet, and a link that is switched off.
        Placed(Link(61, "Hidden", "hidden.txt", WS_CHILD), 10, 125, 150, 18),
        Placed(Link(62, "Disabled", "disabled.txt", WS_CHILD | WS_VISIBLE | WS_DISABLED), 10,
               150, 150, 18),
        Placed(MakeControl(kButtonControl, 56, "Beside"), 160, 10, 30, 18),
    };
    ASSERT_EQ(window_.CreateAndShow(TemplateBlock(stored), nullptr, GetModuleHandleA(nullptr)),
              1);
    link_ = window_.Control(0);
  }

  // Sends the message alone; the real pointer stays where it is. LeavingTheWindowEndsTheHover
  // depends on that difference.
  void Move(LPARAM point) { SendMessageA(window_.window, WM_MOUSEMOVE, 0, point); }
  // The real pointer to a point of the client area, with the mouse move that it makes.
  void PointAt(LPARAM at) {
    POINT screen = {LOWORD(at), HIWORD(at)};
    ClientToScreen(window_.window, &screen);
    // A failed ASSERT here leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(SetCursorPos(screen.x, screen.y));
    Move(at);
  }
  // Neither moves the pointer nor sends a mouse move first, so the window has to find the link
  // from the click's own coordinates.
  void Click(LPARAM at) { SendMessageA(window_.window, WM_LBUTTONDOWN, MK_LBUTTON, at); }
  // What the system asks when the pointer is over `under`: a link lets the mouse through to
  // the window, any other control asks first and passes the question on to the window.
  HCURSOR CursorAfterSetCursor(HWND under = nullptr) {
    if (!under) under = window_.window;
    // The low word says that the pointer is over a client area, and the high word names the mouse
    // message that led to the question.
    SendMessageA(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  }
  // Looks at the first link's colour only; tests with other links check theirs separately.
  void ExpectNotHovering() {
    EXPECT_EQ(window_.stateFlags & kHoveringLink, 0u);
    EXPECT_EQ(window_.hoveredControl, nullptr);
    EXPECT_EQ(link_->textColour, GetSysColor(COLOR_WINDOWTEXT));
  }
  void ExpectHoveringLink() {
    EXPECT_EQ(window_.stateFlags & kHoveringLink, kHoveringLink);
    EXPECT_EQ(window_.hoveredControl, link_);
    EXPECT_EQ(link_->textColour, kHoverColour);
  }

  // Declared before window_ and so destroyed after it: CurrentWindow is cleared once the window is
  // gone.
  EngineDefaults defaults_;
  DialogTemplate window_;
  ControlTemplate* link_ = nullptr;
};

TEST_F(WindowProc, ColourMessagesSetTheControlsColours) {
  HDC context = CreateCompatibleDC(nullptr);
  ASSERT_NE(context, nullptr);
  struct Case {
    const char* what;
    // The message that a control of this kind sends itself. Check boxes use the static one, push
    // buttons the button one.
    UINT message;
    int32_t index;
    bool opaque;  // background colour set, mode left alone
  } cases[] = {
      {"read-only edit", WM_CTLCOLORSTATIC, 2, true},
      {"check box", WM_CTLCOLORSTATIC, 3, false},
      {"list box", WM_CTLCOLORLISTBOX, 4, true},
      {"bitmap static", WM_CTLCOLORSTATIC, 5, false},
      {"push button", WM_CTLCOLORBTN, 6, false},
      {"text static", WM_CTLCOLORSTATIC, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ControlTemplate& control = *window_.Control(c.index);
    // These start values differ from the controls' colours, so a value that the handler set can be
    // told from one it left alone.
    SetTextColor(context, RGB(1, 1, 1));
    SetBkColor(context, RGB(2, 2, 2));
    SetBkMode(context, OPAQUE);
    LRESULT brush = SendMessageA(window_.window, c.message, reinterpret_cast<WPARAM>(context),
                                 reinterpret_cast<LPARAM>(control.window));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), control.backgroundBrush);
    EXPECT_EQ(GetTextColor(context), control.textColour);
    // For a transparent control the background colour must still be the start value, and only the
    // mode changes.
    EXPECT_EQ(GetBkColor(context), c.opaque ? control.backgroundColour : RGB(2, 2, 2));
    EXPECT_EQ(GetBkMode(context), c.opaque ? OPAQUE : TRANSPARENT);
  }
  // The same transparent sentinel gives two results: the list box gets the stock null brush, the
  // bitmap static no brush at all.
  EXPECT_EQ(window_.Control(4)->backgroundBrush, GetStockObject(NULL_BRUSH));
  EXPECT_EQ(window_.Control(5)->backgroundBrush, nullptr);

  // Not the control's kind, or no control at all: the default colours.
  for (LPARAM target : {reinterpret_cast<LPARAM>(window_.Control(1)->window),
                        reinterpret_cast<LPARAM>(window_.window)}) {
    SetTextColor(context, RGB(1, 1, 1));
    // An edit's message sent for a text static, then for the window itself: neither may receive
    // the static's brush or text colour.
    LRESULT brush = SendMessageA(window_.window, WM_CTLCOLOREDIT,
                                 reinterpret_cast<WPARAM>(context), target);
    EXPECT_NE(reinterpret_cast<HBRUSH>(brush), window_.Control(1)->backgroundBrush);
    EXPECT_EQ(GetTextColor(context), GetSysColor(COLOR_WINDOWTEXT));
  }
  DeleteDC(context);
}

TEST_F(WindowProc, HoveringALinkTurnsItRedWithTheHandCursor) {
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  // Begins at a known place, because the pointer may be anywhere when the test starts.
  PointAt(kOnBackground);
  ExpectNotHovering();
  EXPECT_EQ(CursorAfterSetCursor(), arrow);

  PointAt(kOnLink);
  ExpectHoveringLink();
  // The mouse move alone has already set the hand, before any WM_SETCURSOR.
  EXPECT_EQ(GetCursor(), window_.handCursor);
  EXPECT_EQ(CursorAfterSetCursor(), window_.handCursor);
  // A second move on the same link must leave the hover as it is.
  PointAt(kOnLink);
  ExpectHoveringLink();

  PointAt(kOnPlain);
  ExpectNotHovering();
  EXPECT_EQ(CursorAfterSetCursor(), arrow);

  PointAt(kOnLink);
  PointAt(kOnBackground);
  ExpectNotHovering();
}

TEST_F(WindowProc, TheHoverFollowsThePointerFromLinkToLink) {
  ControlTemplate* second = window_.Control(7);
  PointAt(kOnLink);
  ExpectHoveringLink();
  PointAt(kOnSecondLink);  // straight from one link onto the next
  EXPECT_EQ(window_.hoveredControl, second);
  EXPECT_EQ(second->textColour, kHoverColour);
  // Moving straight across must restore the first link's colour, although no move over the
  // background came between.
  EXPECT_EQ(link_->textColour, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(CursorAfterSetCursor(), window_.handCursor);
  Click(kOnSecondLink);
  ASSERT_EQ(gShellCalls.size(), 1u);
  EXPECT_EQ(gShellCalls[0].file, "licence.txt");

  // The pointer went back without a mouse move in between: the link under the click opens.
  Click(kOnLink);
  ASSERT_EQ(gShellCalls.size(), 2u);
  EXPECT_EQ(gShellCalls[1].file, "readme.txt");
  // The click moved the hover as well, so the colours follow the link that was opened.
  ExpectHoveringLink();
  EXPECT_EQ(second->textColour, GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(WindowProc, TheArrowOverAControlBesideALink) {
  // Over a control that takes the mouse itself the window gets no mouse moves, only the
  // control's question for its cursor.
  PointAt(kOnLink);
  ExpectHoveringLink();
  POINT beside = {LOWORD(kOnBesideButton), HIWORD(kOnBesideButton)};
  ClientToScreen(window_.window, &beside);
  // No mouse move is sent here, so the cursor question is the only thing that can end the hover.
  ASSERT_TRUE(SetCursorPos(beside.x, beside.y));
  EXPECT_EQ(CursorAfterSetCursor(GetDlgItem(window_.window, 56)), LoadCursorA(nullptr, IDC_ARROW));
  ExpectNotHovering();
  // The click must not open the link that was hovered before.
  Click(kOnBackground);
  EXPECT_TRUE(gShellCalls.empty());
}

TEST_F(WindowProc, HiddenAndDisabledLinksNeitherReactNorOpen) {
  for (LPARAM at : {kOnHiddenLink, kOnDisabledLink}) {
    SCOPED_TRACE(at == kOnHiddenLink ? "hidden" : "disabled");
    PointAt(at);
    ExpectNotHovering();
    EXPECT_EQ(CursorAfterSetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    Click(at);
    EXPECT_TRUE(gShellCalls.empty());
    // ExpectNotHovering covers only the first link, so the hidden and the disabled one, at 8 and
    // 9, are checked here.
    for (int32_t i = 8; i <= 9; ++i) EXPECT_NE(window_.Control(i)->textColour, kHoverColour);
  }
  // Once shown and enabled, they are links like the others.
  ShowWindow(window_.Control(8)->window, SW_SHOWNA);
  // The state is read at the time of the click: enabling the window is enough, without building
  // the template again.
  EnableWindow(window_.Control(9)->window, TRUE);
  Click(kOnHiddenLink);
  Click(kOnDisabledLink);
  ASSERT_EQ(gShellCalls.size(), 2u);
  EXPECT_EQ(gShellCalls[0].file, "hidden.txt");
  EXPECT_EQ(gShellCalls[1].file, "disabled.txt");
}

TEST_F(WindowProc, ClickOpensOnlyTheHoveredLink) {
  // Clicks before any mouse move, when no hover has been set.
  SendMessageA(window_.window, WM_LBUTTONDOWN, MK_LBUTTON, kOnBackground);
  Move(kOnPlain);
  SendMessageA(window_.window, WM_LBUTTONDOWN, MK_LBUTTON, kOnPlain);
  EXPECT_TRUE(gShellCalls.empty());

  Move(kOnLink);
  SendMessageA(window_.window, WM_LBUTTONDOWN, MK_LBUTTON, kOnLink);
  ASSERT_EQ(gShellCalls.size(), 1u);
  // The link opens without an owner window, and below without parameters or a directory.
  EXPECT_EQ(gShellCalls[0].owner, nullptr);
  EXPECT_EQ(gShellCalls[0].verb, "open");
  EXPECT_EQ(gShellCalls[0].file, "readme.txt");
  EXPECT_FALSE(gShellCalls[0].parameters);
  EXPECT_FALSE(gShellCalls[0].directory);
  EXPECT_EQ(gShellCalls[0].show, SW_SHOWMAXIMIZED);
  ExpectHoveringLink();  // the link stays red after the click
}

TEST_F(WindowProc, DeactivationEndsTheHover) {
  Move(kOnLink);
  // WM_ACTIVATE also arrives when the window becomes active, and that must not end the hover.
  SendMessageA(window_.window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
  ExpectHoveringLink();
  SendMessageA(window_.window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  ExpectNotHovering();
}

TEST_F(WindowProc, LeavingTheWindowEndsTheHover) {
  // The window gets no mouse moves once the pointer is outside it; a timer notices.
  RECT frame;
  GetWindowRect(window_.window, &frame);
  // The real pointer rests on the caption while the next message claims that it is on the link.
  // The hover starts from the message, and the timer then finds the pointer elsewhere.
  ASSERT_TRUE(SetCursorPos(frame.left + 30, frame.top + 2));  // over the caption
  Move(kOnLink);
  ExpectHoveringLink();
  // Timer messages arrive only through a message loop, so sleeping would not do. The timer has to
  // fire within these 300 milliseconds.
  PumpMessagesFor(300);
  ExpectNotHovering();
}

// Uses no fixture, because the fixture's window contains links. The local EngineDefaults does the
// same reset.
TEST(WindowProcWithoutLinks, MouseMovesChangeNothing) {
  EngineDefaults defaults;
  WindowTemplate stored = PlainWindow();
  stored.controls = {Placed(MakeControl(kStaticControl, 1, "Plain"), 10, 10, 150, 18)};
  DialogTemplate window;
  ASSERT_EQ(window.CreateAndShow(TemplateBlock(stored), nullptr, GetModuleHandleA(nullptr)), 1);
  const COLORREF before = window.Control(0)->textColour;
  // The point lies on the plain text, which covers the same rectangle as the first link in the
  // fixture.
  SendMessageA(window.window, WM_MOUSEMOVE, 0, kOnLink);
  EXPECT_EQ(window.stateFlags, 0u);
  EXPECT_EQ(window.Control(0)->textColour, before);
  // The hand cursor is loaded only for a window that has links.
  EXPECT_EQ(window.handCursor, nullptr);
}

TEST(WindowProcWithoutWindow, DefaultHandlingWhileNoWindowIsCurrent) {
  CurrentWindow = nullptr;
  const ScratchWindow plain;
  EXPECT_EQ(TemplateWindowProc(plain.Handle(), WM_INITDIALOG, 0, 0),
            DefWindowProcA(plain.Handle(), WM_INITDIALOG, 0, 0));
}

}  // namespace
