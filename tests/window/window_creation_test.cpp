#include "window/dialog_template.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <richedit.h>

#include <string>

#include "support/robot.h"
#include "support/scratch_window.h"
#include "window/template_block.h"
#include "window_test_support.h"

namespace {

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// WM_GETFONT answers the handle given by WM_SETFONT. Comparing handles therefore proves that a
// control shares the window's own font object, not just a font that looks the same.
HFONT FontOf(HWND control) {
  return reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
}

class WindowCreation : public testing::Test {
protected:
  // Built before a test body starts and destroyed after it ends, so a DialogTemplate local to the
  // body is gone before CurrentWindow is cleared.
  EngineDefaults defaults_;
};

TEST_F(WindowCreation, CreatesTheWindowAndEveryControl) {
  WindowTemplate stored = PlainWindow();
  TemplateControl bold = MakeControl(kStaticControl, 2, "Dornik Software");
  // The top bit selects the bold font and has to be stripped before the window is made, while
  // WS_EX_CLIENTEDGE beside it has to get through.
  bold.extendedStyle = 0x80000000 | WS_EX_CLIENTEDGE;
  TemplateControl check = MakeControl(3, 15, "Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX);
  TemplateControl combo =
      MakeControl(kComboBoxControl, 8, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST);
  // A combo box's height includes its dropped list, so the 18 pixels that MakeControl gives would
  // leave the list hardly any room.
  combo.height = 100;
  TemplateControl tree = MakeControl(kTreeViewControl, 11, "");
  tree.backgroundColour = 0x00ABCDEF;
  TemplateControl rich = MakeControl(kRichEditControl, 16, "Rich text");
  rich.backgroundColour = 0x00FEDCBA;
  // The order matters: Control(n) counts positions in this list, while GetDlgItem looks for ids.
  // Id 3, for example, is Control(2), and the rich edit with id 16 is Control(16) only because
  // sixteen records precede it.
  stored.controls = {
      MakeControl(kStaticControl, 1, "Plain", WS_CHILD | WS_VISIBLE | SS_CENTER),
      bold,
      MakeControl(kStaticControl, 3, "DORNIK SOFTWARE"),
      MakeControl(kStaticControl, 4,
                  "HYPERLINK:see text=\"Read me\" and link=\"readme.txt\" rest"),
      MakeControl(kStaticControl, 5, "hyperlink:link=\"readme.txt\" text=\"Read me\""),
      MakeControl(kButtonControl, 55, "Finish"),
      MakeControl(kButtonControl, 55, "Second finish"),
      MakeControl(kEditControl, 6, "Edit text", WS_CHILD | WS_VISIBLE | ES_READONLY),
      MakeControl(kListBoxControl, 7, ""),
      combo,
      check,
      MakeControl(kListViewControl, 10, ""),
      tree,
      MakeControl(kPlaceholderControl, 12, "none"),
      MakeControl(0, 13, "none"),
      MakeControl(14, 14, "none"),
      rich,
  };

  DialogTemplate window;
  ASSERT_EQ(window.CreateAndShow(TemplateBlock(stored), nullptr, Instance()), 1);
  ASSERT_NE(window.window, nullptr);
  EXPECT_EQ(CurrentWindow, &window);
  EXPECT_EQ(ClassName(window.window), "VLDialogTemplate");
  EXPECT_EQ(WindowText(window.window), "Template window");
  EXPECT_TRUE(IsWindowVisible(window.window));
  EXPECT_TRUE(GetWindowLongA(window.window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  EXPECT_TRUE(GetWindowLongA(window.window, GWL_STYLE) & WS_CAPTION);

  // GetModuleHandleA finds only modules that are already loaded, so the question has to come after
  // CreateAndShow. The answer decides which of the two rich edit classes the table expects.
  const bool richEdit20 = GetModuleHandleA("RichEd20.dll") != nullptr;
  // One row for each id that should have a window. Id 55 belongs to two buttons, and its row
  // expects the first of them.
  struct Expected {
    uint32_t id;
    const char* className;
    const char* text;
    HFONT font;
    bool link;
  } expected[] = {
      {1, "Static", "Plain", window.normalFont, false},
      {2, "Static", "Dornik Software", window.boldFont, false},
      {3, "Static", "DORNIK SOFTWARE", window.linkFont, true},
      {4, "Static", "Read me", window.linkFont, true},
      {5, "Static", "hyperlink:link=\"readme.txt\" text=\"Read me\"", window.normalFont, false},
      {55, "Button", "Finish", window.normalFont, false},
      {6, "Edit", "Edit text", window.normalFont, false},
      {7, "ListBox", "", window.normalFont, false},
      {8, "ComboBox", "", window.normalFont, false},
      {15, "Button", "Check", window.normalFont, false},
      {10, "SysListView32", "", window.normalFont, false},
      {11, "SysTreeView32", "", window.normalFont, false},
      // Rich edit controls take WM_SETFONT but do not answer WM_GETFONT.
      {16, richEdit20 ? "RichEdit20A" : "RICHEDIT", "Rich text", nullptr, false},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE("control " + std::to_string(e.id));
    HWND control = GetDlgItem(window.window, static_cast<int>(e.id));
    ASSERT_NE(control, nullptr);
    // Window class names ignore case, so the spelling that the system reports need not match the
    // table's.
    EXPECT_EQ(lstrcmpiA(ClassName(control).c_str(), e.className), 0) << ClassName(control);
    EXPECT_EQ(WindowText(control), e.text);
    if (e.font) {
      EXPECT_EQ(FontOf(control), e.font);
    }
    // The window's user data holds 1 for a link and 0 for any other control in the table.
    EXPECT_EQ(GetWindowLongA(control, GWL_USERDATA), e.link ? 1 : 0);
  }
  EXPECT_TRUE(window.normalFont && window.boldFont && window.linkFont);

  // Stored styles reach the windows; the bold mark does not.
  EXPECT_EQ(GetWindowLongA(GetDlgItem(window.window, 1), GWL_STYLE) & SS_TYPEMASK, SS_CENTER);
  EXPECT_TRUE(GetWindowLongA(GetDlgItem(window.window, 6), GWL_STYLE) & ES_READONLY);
  LONG boldExStyle = GetWindowLongA(GetDlgItem(window.window, 2), GWL_EXSTYLE);
  EXPECT_TRUE(boldExStyle & WS_EX_CLIENTEDGE);
  EXPECT_FALSE(boldExStyle & 0x80000000);

  // Link targets, and the hand cursor loaded for them from the program's resources.
  EXPECT_TRUE(window.Control(2)->linkTarget.Equals(kMakerWebAddress, true));
  // The words around the two quoted values are dropped: "Read me" is shown and "readme.txt" is
  // kept as the target. The prefix is accepted in capitals here and in small letters elsewhere in
  // the tests.
  EXPECT_TRUE(window.Control(3)->linkTarget.Equals("readme.txt", true));
  // With link= ahead of text= the record does not count as a link: the control shows its raw text
  // in the normal font and has no target.
  EXPECT_EQ(window.Control(4)->linkTarget.Length(), 0u);
  EXPECT_EQ(window.stateFlags & kHasHyperlinks, kHasHyperlinks);
  EXPECT_NE(window.handCursor, nullptr);
  // Loading the same cursor resource again returns the same shared handle, so equal handles prove
  // which resource was used.
  EXPECT_EQ(window.handCursor, LoadCursorA(Instance(), MAKEINTRESOURCEA(114)));

  // The first of two finish buttons has the focus.
  EXPECT_EQ(GetFocus(), window.Control(5)->window);
  // The second button shares id 55 with the first, so it is reached by its position in the list.
  EXPECT_NE(window.Control(6)->window, nullptr);

  // Types without a class stay in the list without a window.
  ASSERT_EQ(window.controls.Count(), 17);
  // These are the placeholder and the records of types 0 and 14. They keep their places, so the
  // rich edit after them is still at index 16.
  for (int32_t index : {13, 14, 15}) EXPECT_EQ(window.Control(index)->window, nullptr);

  // Backgrounds that rich edit and tree views take by message: sending the colour again
  // answers the one they have.
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(GetDlgItem(window.window, 11), TVM_GETBKCOLOR, 0, 0)),
            0x00ABCDEFu);
  EXPECT_EQ(static_cast<COLORREF>(
                SendMessageA(GetDlgItem(window.window, 16), EM_SETBKGNDCOLOR, 0, 0x00FEDCBA)),
            0x00FEDCBAu);
}

// Stored sizes assume two pixels of frame on each side and an 18-pixel caption. The test
// prefix has Wine's default metrics at 96 dots per inch: an edge of 2 and a border of 1 on each
// axis, and a caption of 19, so every window grows by 2 in width and by 2 + 1 in height,
// whatever its style.
TEST_F(WindowCreation, SizeAndPositionComeFromTheSystemMetrics) {
  ASSERT_EQ(GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXBORDER), 3);
  ASSERT_EQ(GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYBORDER), 3);
  ASSERT_EQ(GetSystemMetrics(SM_CYCAPTION), 19) << "the sizes below are for other metrics";
  struct Case {
    const char* name;
    uint32_t style;
    int32_t storedWidth, storedHeight, width, height;
  } cases[] = {
      {"caption", WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_POPUP, 400, 300, 402, 303},
      {"no caption", WS_VISIBLE | WS_POPUP, 400, 300, 402, 303},
      {"sizing frame", WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | WS_POPUP, 321, 201, 323, 204},
      {"overlapped", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 640, 480, 642, 483},
  };
  RECT area;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowTemplate stored = PlainWindow();
    stored.style = c.style;
    stored.placement = 4;
    stored.width = c.storedWidth;
    stored.height = c.storedHeight;
    DialogTemplate window;
    ASSERT_EQ(window.CreateAndShow(TemplateBlock(stored), nullptr, Instance()), 1);
    const int32_t x = area.left + (area.right - area.left) / 2 - c.width / 2;
    const int32_t y = area.top + (area.bottom - area.top) / 2 - c.height / 2;
    EXPECT_EQ(window.width, c.width);
    EXPECT_EQ(window.height, c.height);
    EXPECT_EQ(window.x, x);
    EXPECT_EQ(window.y, y);
    RECT placed;
    GetWindowRect(window.window, &placed);
    EXPECT_EQ(placed.left, x);
    EXPECT_EQ(placed.top, y);
    EXPECT_EQ(placed.right - placed.left, c.width);
    EXPECT_EQ(placed.bottom - placed.top, c.height);
  }
}

// Calls PlaceWindow alone, without making a window. Codes 0 to 8 number a grid of three by three
// row by row, so 5 is the middle row at the right; 9 falls back to the top left.
TEST_F(WindowCreation, PlacementCodesOffsetsAndClamping) {
  RECT area;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  const int32_t w = 400, h = 300;
  const int32_t cx = area.left + (area.right - area.left) / 2;
  const int32_t cy = area.top + (area.bottom - area.top) / 2;
  // The largest x and y that keep the whole window in the area. In an area from 0 to 1024, right
  // is 1024 - 400 = 624.
  const int32_t right = area.right - w, bottom = area.bottom - h;
  struct Case {
    uint32_t placement;
    // The offsets dx and dy go in, and x and y are expected back. On an area of 1024 x 768, code 4
    // with 15 and -20 gives 512 - 200 + 15 = 327 and 384 - 150 - 20 = 214.
    int32_t dx, dy, x, y;
  } cases[] = {
      {0, 0, 0, area.left, area.top},
      {1, 0, 0, cx - w / 2, area.top},
      {2, 0, 0, right, area.top},
      {3, 0, 0, area.left, cy - h / 2},
      {4, 0, 0, cx - w / 2, cy - h / 2},
      {5, 0, 0, right, cy - h / 2},
      {6, 0, 0, area.left, bottom},
      {7, 0, 0, cx - w / 2, bottom},
      {8, 0, 0, right, bottom},
      {9, 0, 0, area.left, area.top},
      {4, 15, -20, cx - w / 2 + 15, cy - h / 2 - 20},
      {8, 10, 10, right, bottom},
      {0, -100, -100, area.left, area.top},
      {0, 100000, 100000, right, bottom},
      {8, INT32_MAX, INT32_MAX, right, bottom},  // offsets whose sums pass 32 bits
      {0, INT32_MIN, INT32_MIN, area.left, area.top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("placement " + std::to_string(c.placement) + " offsets " +
                 std::to_string(c.dx) + "," + std::to_string(c.dy));
    // A new object for each case, because PlaceWindow replaces the offsets in x and y with the
    // position; a second call would take that position as an offset.
    DialogTemplate window;
    window.placement = c.placement;
    window.width = w;
    window.height = h;
    window.x = c.dx;
    window.y = c.dy;
    window.PlaceWindow();
    EXPECT_EQ(window.x, c.x);
    EXPECT_EQ(window.y, c.y);
  }
  // Larger than the area, wherever it is meant to go: the caption and the left edge stay in
  // the area, only the far sides go beyond it.
  for (uint32_t placement : {0u, 4u, 8u}) {
    SCOPED_TRACE("large, placement " + std::to_string(placement));
    DialogTemplate huge;
    huge.placement = placement;
    // Aligned to the right, this width would put x 50 pixels left of the area. The limit at the
    // left and top has to win over the one at the right and bottom.
    huge.width = area.right - area.left + 50;
    huge.height = area.bottom - area.top + 40;
    huge.PlaceWindow();
    EXPECT_EQ(huge.x, area.left);
    EXPECT_EQ(huge.y, area.top);
  }
}

TEST_F(WindowCreation, AWindowLargerThanTheScreenKeepsItsCaptionOnIt) {
  // 1029 x 773 on the 1024 x 768 display: the system may shrink the window, but its top-left
  // corner, and with it the caption, is where the template put it on the screen.
  WindowTemplate stored = PlainWindow();
  stored.placement = 0;
  stored.width = 1029;
  stored.height = 773;
  DialogTemplate window;
  ASSERT_EQ(window.CreateAndShow(TemplateBlock(stored), nullptr, Instance()), 1);
  RECT area, placed;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  GetWindowRect(window.window, &placed);
  EXPECT_EQ(placed.left, area.left);
  EXPECT_EQ(placed.top, area.top);
}

TEST_F(WindowCreation, FrameAdjustmentStaysWithin32Bits) {
  // Without WS_VISIBLE and a parent no window is made, but the size is adjusted all the same.
  WindowTemplate stored = PlainWindow();
  stored.style = 0;
  stored.width = INT32_MAX;
  stored.height = INT32_MAX;
  DialogTemplate window;
  EXPECT_EQ(window.CreateAndShow(TemplateBlock(stored), nullptr, Instance()), -1);
  // With an adjustment of 2 a plain 32-bit sum would wrap to -2147483647; the size is expected to
  // stop at the largest value instead.
  EXPECT_EQ(window.width, INT32_MAX);
  EXPECT_EQ(window.height, INT32_MAX);
}

TEST_F(WindowCreation, AdoptsTheCallersWindowWithoutTheVisibleStyle) {
  const ScratchWindow host("host", WS_POPUP, 300, 200);
  const HWND parent = host.Handle();
  ASSERT_NE(parent, nullptr);
  WindowTemplate stored = PlainWindow();
  stored.style = WS_POPUP;
  stored.controls = {MakeControl(kStaticControl, 1, "Inside")};
  {
    DialogTemplate window;
    ASSERT_EQ(window.CreateAndShow(TemplateBlock(stored), parent, Instance()), 1);
    EXPECT_EQ(window.window, parent);
    HWND control = GetDlgItem(parent, 1);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(WindowText(control), "Inside");
    EXPECT_TRUE(IsWindowVisible(parent));
  }
  // The adopted window belongs to the caller: the object leaves it alone.
  EXPECT_TRUE(IsWindow(parent));

  DialogTemplate orphan;
  EXPECT_EQ(orphan.CreateAndShow(TemplateBlock(stored), nullptr, Instance()), -1);
  EXPECT_EQ(orphan.window, nullptr);
  EXPECT_EQ(orphan.Control(0)->window, nullptr);
}

TEST_F(WindowCreation, UnreadableTemplateMakesNoWindow) {
  DialogTemplate window;
  EXPECT_EQ(window.CreateAndShow(ByteString("RTX"), nullptr, Instance()), -2);
  EXPECT_EQ(window.window, nullptr);
  // Searches by class and title, so a window left over from an earlier test would be found here
  // too.
  EXPECT_EQ(FindWindowA("VLDialogTemplate", "Template window"), nullptr);
}

// Records what reaches the two overridden handlers. OnCommand accepts only command 1, so a test
// can see both possible answers.
class RecordingWindow : public DialogTemplate {
public:
  bool OnInitDialog(HWND handle, WPARAM, LPARAM) override {
    initWindow = handle;
    return true;
  }
  bool OnCommand(WPARAM wParam, LPARAM) override {
    lastCommand = LOWORD(wParam);
    return lastCommand == 1;
  }
  HWND initWindow = nullptr;
  UINT lastCommand = 0;
};

TEST_F(WindowCreation, MessagesReachTheVirtualHandlers) {
  RecordingWindow window;
  ASSERT_EQ(window.CreateAndShow(TemplateBlock(PlainWindow()), nullptr, Instance()), 1);
  // The test has sent nothing yet, so the handler was called from within CreateAndShow, with the
  // handle of the new window.
  EXPECT_EQ(window.initWindow, window.window);
  // The handler's true or false comes back as the result of SendMessageA.
  EXPECT_EQ(SendMessageA(window.window, WM_COMMAND, 1, 0), 1);
  EXPECT_EQ(SendMessageA(window.window, WM_COMMAND, 2, 0), 0);
  EXPECT_EQ(window.lastCommand, 2u);
}

TEST_F(WindowCreation, DefaultHandlers) {
  DialogTemplate window;
  ASSERT_EQ(window.CreateAndShow(TemplateBlock(PlainWindow()), nullptr, Instance()), 1);
  EXPECT_EQ(SendMessageA(window.window, WM_INITDIALOG, 0, 0), 1);
  EXPECT_EQ(SendMessageA(window.window, WM_COMMAND, 55, 0), 0);
  EXPECT_EQ(SendMessageA(window.window, WM_NOTIFY, 0, 0), 0);
  EXPECT_EQ(SendMessageA(window.window, WM_TIMER, 1, 0), 0);
  InvalidateRect(window.window, nullptr, FALSE);
  // UpdateWindow sends WM_PAINT at once if part of the window is invalid, so the paint handler has
  // finished before the next check.
  UpdateWindow(window.window);
  EXPECT_FALSE(GetUpdateRect(window.window, nullptr, FALSE));  // the default paint validates
  // A copy of the handle, because closing sets window.window to null.
  HWND handle = window.window;
  SendMessageA(handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(window.window, nullptr);
}

}  // namespace
