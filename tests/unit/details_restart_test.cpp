// The Details dialog and the restart question on real windows: the dialog is the uninstaller's
// own resource 103, loaded from the built executable, opened modally over an owner window that
// has the controls 54 and 55 of the uninstaller's window; a second thread plays the user.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/details_dialog.h"
#include "engine/run_texts.h"
#include "engine/removal_state.h"
#include "engine/restart_prompt.h"
#include "info/message_table.h"
#include "support/byte_string_helpers.h"
#include "support/host_paths.h"
#include "support/robot.h"
#include "support/scratch_window.h"
#include "support/swapped_seam.h"

namespace {

const DWORD kTimeout = 10000;

// One message as the table's block holds it: the id, the byte count of the text, then the text
// without a terminator. "Files not removed:" has a count of 18.
std::string Entry(int32_t id, const std::string& text) {
  return BE32(static_cast<uint32_t>(id)) + BE32(static_cast<uint32_t>(text.size())) + text;
}

// The 4 in front of the entries must match their number. Texts 5 to 7 head the three lists, and 8
// is the restart question.
void LoadMessages() {
  const std::string block = BE32(1033) + BE32(4) + Entry(5, "Files not removed:") +
                            Entry(6, "Folders not removed:") + Entry(7, "Keys not removed:") +
                            Entry(8, "Restart Windows now?");
  LoadMessageTable(Make(block));
}

// Takes the first entry until none is left, since the table shrinks with each removal. An entry
// leaves the table before it is deleted, so the table never holds a dangling pointer.
void ClearMessages() {
  while (MessageTable.Count() > 0) {
    MessageEntry* entry = static_cast<MessageEntry*>(MessageTable.Get(0));
    MessageTable.Remove(entry);
    delete entry;
  }
}

// Sets the global lists from which the dialog's text is built. Each line of a list carries its own
// CR LF.
void SetLists(const std::string& files, const std::string& directories, const std::string& keys) {
  FilesNotRemoved = Make(files);
  DirectoriesNotRemoved = Make(directories);
  KeysNotRemoved = Make(keys);
}

// "#32770" is the system's window class for dialogs and message boxes alike, so this finds the
// Details dialog as well as the restart question. The tests have one of them open at a time.
HWND OwnDialog() { return WaitForWindow(GetCurrentProcessId(), "#32770", kTimeout); }

class DetailsAndRestart : public testing::Test {
protected:
  void SetUp() override {
    LoadMessages();
    module_ = LoadLibraryExA(UninstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
    owner_ = window_.Handle();
    window_.AddChild("BUTTON", "&Details...", 54);
    window_.AddChild("BUTTON", "&Finish", 55);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    SetLists("", "", "");
    RestartNeeded = false;
    ClearMessages();
  }
  // Opens the dialog modally while play runs on another thread; returns the dialog's result.
  template <typename Play>
  INT_PTR OpenDetails(Play play) {
    std::thread user(play);
    const INT_PTR result =
        DialogBoxParamA(module_, MAKEINTRESOURCEA(kDetailsDialog), owner_, DetailsDialogProc, 0);
    user.join();
    return result;
  }

  HMODULE module_ = nullptr;
  ScratchWindow window_{"owner"};  // holds the Details and finish buttons
  HWND owner_ = nullptr;
};

TEST(DetailsText, EachNonEmptyListUnderItsHeading) {
  LoadMessages();
  struct Case {
    const char* name;
    std::string files, directories, keys, expected;
  } cases[] = {
      {"nothing", "", "", "", ""},
      {"files and directories", "C:\\A\\x.dll\r\n", "C:\\A\r\n", "",
       "Files not removed:\r\nC:\\A\\x.dll\r\n\r\nFolders not removed:\r\nC:\\A\r\n"},
      {"keys only", "", "", "HKEY_CURRENT_USER\\Software\\A\r\nHKEY_USERS\\B\r\n",
       "Keys not removed:\r\nHKEY_CURRENT_USER\\Software\\A\r\nHKEY_USERS\\B\r\n"},
      {"all three", "C:\\f\r\n", "C:\\d\r\n", "HKEY_USERS\\k\r\n",
       "Files not removed:\r\nC:\\f\r\n\r\nFolders not removed:\r\nC:\\d\r\n\r\n"
       "Keys not removed:\r\nHKEY_USERS\\k\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLists(c.files, c.directories, c.keys);
    // The old contents show that the text is replaced and not appended to.
    ByteString text("stale");
    BuildDetailsText(text);
    // A blank line stands between two sections but not after the last, and an empty list leaves
    // out its heading too.
    EXPECT_EQ(Bytes(text), c.expected);
  }
  SetLists("", "", "");
  ClearMessages();
}

TEST_F(DetailsAndRestart, ResourceIsLaidOutAsTheDialogNeeds) {
  const HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(kDetailsDialog), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module_, found)));
  const DWORD size = SizeofResource(module_, found);
  ASSERT_GT(size, sizeof(DLGTEMPLATE));
  // The words of the template after its header: menu, class, title, then the font.
  auto word = [&](size_t offset) { return *reinterpret_cast<const uint16_t*>(bytes + offset); };
  // Reads a string of 16-bit characters up to its zero and moves the offset past that zero, ready
  // for the next field. Narrowing to char is enough for the ASCII texts here.
  auto text = [&](size_t& offset) {
    std::string s;
    while (word(offset)) s += static_cast<char>(word(offset)), offset += 2;
    offset += 2;
    return s;
  };
  const DLGTEMPLATE* dialog = reinterpret_cast<const DLGTEMPLATE*>(bytes);
  // The style includes DS_SETFONT (0x40), which is why a point size and a typeface name follow the
  // title.
  EXPECT_EQ(dialog->style, 0x90C808C0u);
  EXPECT_EQ(dialog->cdit, 2);
  EXPECT_EQ(std::vector<int>({dialog->x, dialog->y, dialog->cx, dialog->cy}),
            std::vector<int>({0, 0, 278, 172}));
  size_t offset = sizeof(DLGTEMPLATE);
  EXPECT_EQ(word(offset), 0) << "no menu";
  offset += 2;
  EXPECT_EQ(word(offset), 0) << "the standard dialog class";
  offset += 2;
  EXPECT_EQ(text(offset), "Details");
  EXPECT_EQ(word(offset), 8) << "points";
  offset += 2;
  EXPECT_EQ(text(offset), "MS Sans Serif");

  struct Item {
    DWORD style;
    std::vector<int> rectangle;
    uint16_t id, classAtom;
    std::string text;
  } expected[] = {{0x50010001, {223, 151, 50, 14}, 1, 0x80, "Close"},
                  {0x50B10084, {3, 4, 270, 139}, 1009, 0x81, ""}};
  for (const Item& item : expected) {
    SCOPED_TRACE(item.id);
    // Each control's template starts on a 4-byte boundary: an offset of 86 would become 88, while
    // 68 stays.
    offset = (offset + 3) & ~size_t(3);
    const DLGITEMTEMPLATE* control = reinterpret_cast<const DLGITEMTEMPLATE*>(bytes + offset);
    EXPECT_EQ(control->style, item.style);
    EXPECT_EQ(std::vector<int>({control->x, control->y, control->cx, control->cy}),
              item.rectangle);
    EXPECT_EQ(control->id, item.id);
    offset += sizeof(DLGITEMTEMPLATE);
    // 0xFFFF says that a predefined class number follows in place of a name: 0x80 is a button,
    // 0x81 an edit control.
    EXPECT_EQ(word(offset), 0xFFFF);
    EXPECT_EQ(word(offset + 2), item.classAtom);
    offset += 4;
    EXPECT_EQ(text(offset), item.text);
    offset += 2;  // no creation data
  }
  // The resource may be longer than its last control, but the walk must not have run past its end.
  EXPECT_LE(offset, size);
}

TEST_F(DetailsAndRestart, DialogShowsTheListsWithTheOwnersTexts) {
  SetLists("C:\\A\\x.dll\r\n", "C:\\A\r\n", "");
  std::string title, button, field;
  LONG fieldStyle = 0;
  // Black is 0, so the colours start at 1: if the dialog is never found, the checks below fail.
  COLORREF textColour = 1, backColour = 1;
  LRESULT brush = 0;
  const INT_PTR result = OpenDetails([&] {
    HWND dialog = OwnDialog();
    if (!dialog) return;
    title = WindowText(dialog);
    button = WindowText(GetDlgItem(dialog, 1));
    field = WindowText(GetDlgItem(dialog, kDetailsTextField));
    fieldStyle = GetWindowLongA(GetDlgItem(dialog, kDetailsTextField), GWL_STYLE);
    // The read-only field asks for its colours as a static control.
    HDC memory = CreateCompatibleDC(nullptr);
    // The dialog answers by setting the colours on the device context it is given and returning
    // the background brush. A memory context lets the test read them back.
    brush = SendMessageA(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(memory),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, kDetailsTextField)));
    textColour = GetTextColor(memory);
    backColour = GetBkColor(memory);
    DeleteDC(memory);
    // Pressed last, since it ends the dialog and with it the windows read above.
    PressButton(dialog, 1);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(title, "Details");
  // The template says "Close"; the text shown is that of the owner's control 55.
  EXPECT_EQ(button, "&Finish");
  EXPECT_EQ(field, "Files not removed:\r\nC:\\A\\x.dll\r\n\r\nFolders not removed:\r\nC:\\A\r\n");
  EXPECT_TRUE(fieldStyle & ES_READONLY);
  EXPECT_EQ(textColour, RGB(0, 0, 0));
  EXPECT_EQ(backColour, RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH)));
}

TEST_F(DetailsAndRestart, EscapeLeavesTheDialogOpenAndEachWayOutEndsItWithOne) {
  FilesNotRemoved = Make("C:\\f\r\n");
  const char* ways[] = {"button", "Enter", "close box"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    bool openAfterEscape = false;
    const INT_PTR result = OpenDetails([&] {
      HWND dialog = OwnDialog();
      if (!dialog) return;
      HWND button = GetDlgItem(dialog, 1);
      // The key is posted, not sent, so that it passes through the dialog's message loop, which
      // turns Escape into an IDCANCEL command. The next line posts that command directly as well.
      PostMessageA(button, WM_KEYDOWN, VK_ESCAPE, 0);
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      // Gives the dialog's thread time to handle both messages before the test looks whether the
      // window is still there.
      Sleep(300);
      openAfterEscape = IsWindow(dialog) && IsWindowVisible(dialog);
      // The comparison is between pointers, which works because way is itself an element of ways.
      if (way == ways[0]) PressButton(dialog, 1);
      if (way == ways[1]) PostMessageA(button, WM_KEYDOWN, VK_RETURN, 0);
      if (way == ways[2]) PostMessageA(dialog, WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(result, 1);
  }
}

// The restart request through the seam: under Wine a real one ends the prefix's programs.
std::vector<std::pair<UINT, DWORD>> Requests;
// Has the signature of ExitWindowsEx and reports success, but only notes the arguments.
BOOL WINAPI RecordRequest(UINT flags, DWORD reason) {
  Requests.push_back({flags, reason});
  return TRUE;
}

TEST_F(DetailsAndRestart, RestartIsAskedOnceAndYesRequestsIt) {
  Requests.clear();
  const SwappedSeam request(RestartRequest, RecordRequest);
  Caption.Assign("Demo Uninstall");

  RestartNeeded = false;
  OfferRestart(owner_);  // returns at once: no box to answer
  EXPECT_TRUE(Requests.empty());

  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    RestartNeeded = true;
    std::string text, title;
    std::vector<int> buttons;
    std::thread user([&] {
      HWND box = OwnDialog();
      if (!box) return;
      text = MessageBoxText(box);
      title = WindowText(box);
      buttons = ButtonIds(box);
      PressButton(box, answer);
    });
    OfferRestart(owner_);
    user.join();
    EXPECT_EQ(text, "Restart Windows now?");
    EXPECT_EQ(title, "Demo Uninstall");
    EXPECT_EQ(buttons, std::vector<int>({IDYES, IDNO}));
    EXPECT_FALSE(RestartNeeded);
    OfferRestart(owner_);  // asked once only: nothing to answer now
  }
  EXPECT_EQ(Requests, (std::vector<std::pair<UINT, DWORD>>{{EWX_REBOOT, 0u}}));
  Caption.Assign("");
}

}  // namespace
