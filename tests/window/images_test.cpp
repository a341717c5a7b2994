#include "window/images.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/file_utils.h"
#include "support/host_paths.h"
#include "support/scratch_dir.h"
#include "support/swapped_seam.h"
#include "window/template_block.h"
#include "window_test_support.h"

namespace {

const UINT kGetStaticImage = 0x0173;  // STM_GETIMAGE
const UINT kGetButtonImage = 0x00F6;  // BM_GETIMAGE

// Takes a plain HANDLE so that a SendMessageA result can be passed without a cast. The structure
// starts zeroed, so a handle that GetObjectA refuses gives 0 by 0 and fails a size check instead
// of reading stray memory.
SIZE BitmapSize(HANDLE bitmap) {
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

// Gives a before-and-after figure: a test compares two calls to see whether loading an icon left a
// file in the temporary folder. The folder text already ends in a backslash, so the pattern is
// appended directly.
int TemporaryIconFiles() {
  char directory[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(directory) + "vlt*.ico").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  // FindFirstFileA has already delivered a match, so it is counted before the next one is asked
  // for.
  do ++count;
  while (FindNextFileA(search, &found));
  FindClose(search);
  return count;
}

// The block is a local that ends with this function, while callers look pictures up afterwards, so
// the table's entries have to outlive it. A failed ASSERT leaves only this helper; the calling
// test goes on.
void LoadImages(const std::vector<ImageRecord>& images) {
  ByteString block = ToByteString(BuildImagesBlock(images));
  ASSERT_EQ(ParseImages(&block), 1);
}

class Images : public testing::Test {
protected:
  // A fixture member, so it is built before the test body runs and destroyed after it, around
  // whatever the test does to global state.
  EngineDefaults defaults_;
};

TEST_F(Images, ParsesTheBlock) {
  ByteString empty = ToByteString(BuildImagesBlock({}));
  EXPECT_EQ(ParseImages(&empty), 1);
  EXPECT_EQ(ImageTable.Count(), 0);
  // Three bytes cannot hold the four-byte count. They are zeros, so the length is passed
  // explicitly. Both this block and a null pointer give -1, unlike the well-formed empty block
  // above, which gives 1.
  ByteString three;
  three.AssignBytes("\0\0\0", 3);
  EXPECT_EQ(ParseImages(nullptr), -1);
  EXPECT_EQ(ParseImages(&three), -1);

  // Id 7 stands twice: both records are kept, which makes the count 3, and the look-up returns the
  // earlier one. An empty text is still found, with length 0, so it differs from an unknown id,
  // which gives null.
  LoadImages({{7, "first"}, {-3, ""}, {7, "second"}});
  ASSERT_EQ(ImageTable.Count(), 3);
  ASSERT_NE(FindImage(7), nullptr);
  EXPECT_TRUE(FindImage(7)->Equals("first", true));
  ASSERT_NE(FindImage(-3), nullptr);
  EXPECT_EQ(FindImage(-3)->Length(), 0u);
  EXPECT_EQ(FindImage(8), nullptr);
}

TEST_F(Images, ARecordRunningPastTheBlockEndsTheReading) {
  std::string block = BuildImagesBlock({{1, "one"}, {2, "two"}});
  std::string lyingLength = block;
  // The count takes 4 bytes, the first record 8 bytes of numbers and 3 of text, so the second
  // record starts at 15 and its four-byte length ends at 18. A length of 3 becomes 127, far past
  // the end.
  lyingLength[4 + 8 + 3 + 3] = '\x7F';  // the second length's low byte
  std::string lyingCount = block;
  lyingCount[0] = '\x7F';
  // The third variant lacks only its last byte, so the second text is one byte short of its
  // length.
  for (const std::string& bytes : {lyingLength, lyingCount, block.substr(0, block.size() - 1)}) {
    // Without this an entry left by the previous pass could satisfy the look-up of record 1 or
    // raise the count.
    ClearImageTable();
    ByteString stored = ToByteString(bytes);
    EXPECT_EQ(ParseImages(&stored), 1);
    EXPECT_NE(FindImage(1), nullptr);
    // With the false count both records are whole and are read before the block runs out, giving
    // 2. In the other two variants the second record does not fit and is dropped, giving 1.
    EXPECT_EQ(ImageTable.Count(), bytes == lyingCount ? 2 : 1);
  }
}

// A 4 by 2 picture at 24 bits has a 14-byte file header, a 40-byte info header and two rows of 12
// bytes, 78 bytes in all. The variants below change single header bytes or cut the data, so each
// size computed from the header has to be checked against the entry's real length.
TEST_F(Images, ReadBitmapFileStaysInsideTheEntry) {
  std::string eightBit = BitmapFile(4, 2);
  // 8 bits per pixel with no colour count: a table of 256 entries before the bits.
  eightBit[14 + 14] = 8;
  // 256 table entries of 4 bytes make 1024, and two rows of four one-byte pixels make 8. The entry
  // is exactly as long as it needs to be, 1086 bytes, so a check that is off by one upwards would
  // refuse it.
  eightBit.resize(14 + 40 + 1024 + 4 * 2);
  std::string manyColours = eightBit;
  manyColours[14 + 32] = '\x01';
  // Times 4 bytes per entry this is 0x100000004, which 32-bit arithmetic would wrap to 4 and so
  // take for a tiny table that fits. The expected kBitmapTooShort needs a check that does not
  // wrap.
  manyColours[14 + 35] = '\x40';  // biClrUsed 0x40000001
  std::string hugeWidth = BitmapFile(4, 2);
  // The top byte of the width, which becomes 0x7F000004; one row would then need over 6 billion
  // bytes.
  hugeWidth[14 + 7] = '\x7F';
  std::string otherHeader = BitmapFile(4, 2);
  // The low byte of the info header's own size, 40 before. The file is complete, yet it is refused
  // as kNotABitmap and not as too short.
  otherHeader[14] = 108;
  // Cuts are placed just inside each limit: 13 bytes is one short of the file header, 50 falls
  // inside the 54 bytes of headers, 54 + 23 lacks the last byte of the bits, and 14 + 40 + 1000
  // ends within the 1024-byte table.
  struct Case {
    const char* what;
    std::string bytes;
    int32_t result;
    // Compared only when the result is 1, so the failing cases carry 0.
    uint32_t bitsOffset;
  } cases[] = {
      {"24-bit", BitmapFile(4, 2), 1, 54},
      {"8-bit, no colour count", eightBit, 1, 14 + 40 + 1024},
      {"13 bytes", std::string("BM") + std::string(11, '\0'), kBitmapTooShort, 0},
      {"no BM", "XX" + BitmapFile(4, 2).substr(2), kNotABitmap, 0},
      {"headers cut", BitmapFile(4, 2).substr(0, 50), kBitmapTooShort, 0},
      {"bits cut", BitmapFile(4, 2).substr(0, 54 + 23), kBitmapTooShort, 0},
      {"colour table past the end", eightBit.substr(0, 14 + 40 + 1000), kBitmapTooShort, 0},
      {"lying colour count", manyColours, kBitmapTooShort, 0},
      {"lying width", hugeWidth, kBitmapTooShort, 0},
      {"another header size", otherHeader, kNotABitmap, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BitmapFileParts parts = {};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_EQ(ReadBitmapFile(bytes, static_cast<uint32_t>(c.bytes.size()), parts), c.result);
    if (c.result == 1) {
      // The parts point into the entry itself and are no copies, so they hold only as long as its
      // bytes do.
      EXPECT_EQ(reinterpret_cast<const uint8_t*>(parts.info), bytes + 14);
      EXPECT_EQ(parts.bits, bytes + c.bitsOffset);
    }
  }
}

// BitmapInfoForSystem returns either the header inside the entry or a corrected one in the
// caller's copy. The entry's own header will do where a colour table really follows it, at 8 bits
// per pixel; above that a stated colour count would make the system look for a table, so the copy
// states 0.
TEST_F(Images, TheSystemGetsAColourTableOnlyWhereTheBitsNeedOne) {
  struct Case {
    const char* what;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t clrUsed;
    bool ownHeader;  // the header inside the entry, with the colour table after it
  } cases[] = {
      {"8-bit", 8, BI_RGB, 0, true},
      {"8-bit, 16 colours", 8, BI_RGB, 16, true},
      {"16-bit, 256 colours", 16, BI_RGB, 256, false},
      {"24-bit, 256 colours", 24, BI_RGB, 256, false},
      {"32-bit, 256 colours", 32, BI_RGB, 256, false},
      {"16-bit masks, 256 colours", 16, BI_BITFIELDS, 256, false},
      {"32-bit masks", 32, BI_BITFIELDS, 0, false},
  };
  // Red, green and blue masks for 5, 6 and 5 bits of a 16-bit pixel. They are put behind the
  // header in every case but compared only where the compression is BI_BITFIELDS.
  const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = BitmapFile(4, 2);
    BITMAPINFOHEADER header;
    // Copied out and back, because offset 14 in the string need not be aligned for a
    // BITMAPINFOHEADER.
    memcpy(&header, &file[14], sizeof header);
    header.biBitCount = c.bitCount;
    header.biCompression = c.compression;
    header.biClrUsed = c.clrUsed;
    memcpy(&file[14], &header, sizeof header);
    // Room for any table or masks and the bits behind the header.
    file.insert(54, std::string(reinterpret_cast<const char*>(masks), 12));
    // The largest table takes 1024 bytes and the largest bits, 4 by 2 at 32 bits per pixel, take
    // 32, so no case is refused as too short before the header choice is reached.
    file.append(1024 + 64, '\0');
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.data());
    BitmapFileParts parts = {};
    ASSERT_EQ(ReadBitmapFile(bytes, static_cast<uint32_t>(file.size()), parts), 1);
    // Has to live as long as info is used, since info may point into it.
    BitmapInfoCopy copy;
    const BITMAPINFO* info = BitmapInfoForSystem(parts, copy);
    if (c.ownHeader) {
      EXPECT_EQ(info, parts.info);
      continue;
    }
    // Equal addresses show that the corrected header stands at the very start of the copy. Bit
    // count and width must come through unchanged; only the colour count is cleared.
    ASSERT_EQ(reinterpret_cast<const void*>(info), reinterpret_cast<const void*>(&copy));
    EXPECT_EQ(info->bmiHeader.biClrUsed, 0u);
    EXPECT_EQ(info->bmiHeader.biBitCount, c.bitCount);
    EXPECT_EQ(info->bmiHeader.biWidth, 4);
    if (c.compression == BI_BITFIELDS) {
      // With BI_BITFIELDS the system reads three masks right after the header, so a header moved
      // to the copy must take them along.
      EXPECT_EQ(memcmp(copy.masks, masks, sizeof masks), 0);
    }
  }
}

// The colour of the bitmap's pixel at (x, y), counted from its top left corner.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  COLORREF colour = GetPixel(memory, x, y);
  // The bitmap must leave the device context before the context goes, because callers delete the
  // bitmap next and GDI does not delete one that is still selected.
  SelectObject(memory, old);
  DeleteDC(memory);
  return colour;
}

TEST_F(Images, ATopDownBitmapStaysUprightAtEverySize) {
  // Two rows stored top row first (a negative height): red above blue.
  std::string file = BitmapFile(2, 2, RGB(255, 0, 0));
  const int32_t topDown = -2;
  memcpy(&file[14 + 8], &topDown, 4);
  // A row of two pixels is 6 bytes, padded to 8, so the second stored row starts at 54 + 8. The
  // explicit length 3 keeps the two zero bytes of the literal.
  for (int i = 0; i < 2; ++i) file.replace(54 + 8 + 3 * i, 3, "\xFF\0\0", 3);  // blue, as B G R
  LoadImages({{3, file}});
  // Zero by zero asks for the stored size, 2 by 2 names that same size, and 4 by 4 needs a real
  // stretch. Each must keep red on top.
  const struct {
    int32_t width, height;
  } sizes[] = {{0, 0}, {2, 2}, {4, 4}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.width);
    HBITMAP bitmap = LoadBitmapImage(3, size.width, size.height);
    ASSERT_NE(bitmap, nullptr);
    // For 0 the bottom row is 2 - 1 = 1, the stored height's last; for a height of 4 it is 3.
    const int bottom = (size.width ? size.height : 2) - 1;
    EXPECT_EQ(PixelOf(bitmap, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(bitmap, 0, bottom), RGB(0, 0, 255));
    DeleteObject(bitmap);
  }
}

// The window style follows the subtype: kStaticIcon gets SS_ICON and any other subtype SS_BITMAP,
// so the static control accepts the kind of picture it will be sent.
TemplateControl ImageControl(uint32_t id, uint32_t subtype, int32_t imageId, int32_t w,
                             int32_t h) {
  TemplateControl control = MakeControl(kStaticControl, id, "",
                                        WS_CHILD | WS_VISIBLE |
                                            (subtype == kStaticIcon ? SS_ICON : SS_BITMAP));
  control.subtype = subtype;
  control.imageId = imageId;
  control.width = w;
  control.height = h;
  return control;
}

// A square 24-bit bitmap whose pixels alternate between two colours like a chessboard.
std::string CheckeredBitmap(int32_t size, COLORREF one, COLORREF other) {
  std::string file = BitmapFile(size, size, one);
  // Rows are padded to a multiple of 4 bytes: 4 pixels take 12 as they are, 5 pixels take 15 and
  // are padded to 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(size) * 3 + 3) & ~3u;
  // A 24-bit pixel is stored blue first, then green, then red.
  const char otherBytes[3] = {static_cast<char>(GetBValue(other)),
                              static_cast<char>(GetGValue(other)),
                              static_cast<char>(GetRValue(other))};
  for (int32_t y = 0; y < size; ++y) {
    // Even rows are changed from column 1 and odd rows from column 0, which gives the chessboard.
    // Three bytes replace three, so the offsets after them do not move.
    for (int32_t x = (y + 1) % 2; x < size; x += 2)
      file.replace(54 + rowBytes * static_cast<uint32_t>(y) + 3 * static_cast<uint32_t>(x), 3,
                   otherBytes, 3);
  }
  return file;
}

TEST_F(Images, AShrunkBitmapKeepsItsColours) {
  // Every pixel of the half-size copy stands for two red and two blue ones: ANDed together as
  // a device context does by default, they would give black.
  const COLORREF red = RGB(255, 0, 0);
  const COLORREF blue = RGB(0, 0, 255);
  LoadImages({{4, CheckeredBitmap(4, red, blue)}});
  WindowTemplate stored = PlainWindow();
  // The control is 2 by 2 for a stored 4 by 4 picture, so showing it forces the shrinking.
  stored.controls = {ImageControl(1, kStaticBitmap, 4, 2, 2)};
  DialogTemplate window;
  ASSERT_EQ(window.CreateAndShow(TemplateBlock(stored), nullptr, GetModuleHandleA(nullptr)), 1);
  HBITMAP shrunk = reinterpret_cast<HBITMAP>(
      SendMessageA(GetDlgItem(window.window, 1), kGetStaticImage, IMAGE_BITMAP, 0));
  ASSERT_NE(shrunk, nullptr);
  ASSERT_EQ(BitmapSize(shrunk).cx, 2);
  ASSERT_EQ(BitmapSize(shrunk).cy, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      const COLORREF pixel = PixelOf(shrunk, x, y);
      // Either colour is accepted, since which of the four source pixels survives is up to the
      // stretch. Only a mixture, such as the black of an AND, fails.
      EXPECT_TRUE(pixel == red || pixel == blue) << x << "," << y << ": " << std::hex << pixel;
    }
  }
}

// Stands in for the system's stretch: reports a failure without drawing, and notes the header
// it was handed.
int stretchResult = 0;
BITMAPINFOHEADER stretchHeader = {};
int WINAPI FailingStretch(HDC, int, int, int, int, int, int, int, int, const void*,
                          const BITMAPINFO* info, UINT, DWORD) {
  // Kept by value, because the header behind info may belong to the caller and end with its call.
  stretchHeader = info->bmiHeader;
  return stretchResult;
}

class StretchSeam : public Images {
protected:
  // As a member it keeps FailingStretch in place for the whole test. It is built after the base
  // fixture's defaults_ and goes before it.
  const SwappedSeam<StretchBitsFunction> stretch_{StretchBits, FailingStretch};
};

// Both failure values, 0 and GDI_ERROR (-1 as an int), must lead to the same fallback: the picture
// at its stored 100 by 50 with its colours intact, not an empty 200 by 100 bitmap and not null.
TEST_F(StretchSeam, AFailedStretchKeepsTheStoredBitmap) {
  LoadImages({{5, BitmapFile(100, 50, RGB(0, 128, 255))}});
  for (int result : {0, static_cast<int>(GDI_ERROR)}) {
    SCOPED_TRACE(result);
    stretchResult = result;
    HBITMAP bitmap = LoadBitmapImage(5, 200, 100);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(BitmapSize(bitmap).cx, 100);
    EXPECT_EQ(BitmapSize(bitmap).cy, 50);
    EXPECT_EQ(PixelOf(bitmap, 10, 10), RGB(0, 128, 255));
    DeleteObject(bitmap);
  }
}

TEST_F(StretchSeam, NoColourTableIsReadForMoreThanEightBitsPerPixel) {
  // 24 bits per pixel with a colour count: no table stands before the bits, so none may be
  // read after the header.
  std::string file = BitmapFile(4, 2);
  // The second byte of the colour count, hence 256.
  file[14 + 33] = 1;  // biClrUsed 256
  LoadImages({{5, file}});
  stretchResult = 0;
  // Cleared so that a header noted by an earlier call cannot pass the checks. The bit count of 24
  // below therefore also proves that the stretch was reached.
  stretchHeader = {};
  // Twice the stored 4 by 2, since the header can only be noted when a stretch is needed.
  HBITMAP bitmap = LoadBitmapImage(5, 8, 4);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(stretchHeader.biBitCount, 24);
  EXPECT_EQ(stretchHeader.biClrUsed, 0u);
  DeleteObject(bitmap);
}

// Width and height are limited separately: 100000 by 60 becomes the screen's width by 60, with no
// regard for proportions. The largest 32-bit sizes must end at the screen's size too, instead of
// overflowing or asking for an impossible bitmap.
TEST_F(Images, AStretchIsNeverLargerThanTheScreen) {
  LoadImages({{5, BitmapFile(100, 50)}});
  HBITMAP bitmap = LoadBitmapImage(5, 100000, 60);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(BitmapSize(bitmap).cx, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(BitmapSize(bitmap).cy, 60);
  DeleteObject(bitmap);
  bitmap = LoadBitmapImage(5, 0x7FFFFFFF, 0x7FFFFFFF);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(BitmapSize(bitmap).cx, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(BitmapSize(bitmap).cy, GetSystemMetrics(SM_CYSCREEN));
  DeleteObject(bitmap);
}

TEST_F(Images, ControlsShowTheirPictures) {
  LoadImages({{5, BitmapFile(100, 50)}, {6, IconFile()}, {9, "not a picture"}});
  WindowTemplate stored = PlainWindow();
  TemplateControl button =
      MakeControl(kButtonControl, 20, "", WS_CHILD | WS_VISIBLE | BS_BITMAP);
  button.imageId = 5;
  // Twice the picture's size on purpose: a button shows its bitmap as stored, 100 by 50, where a
  // static control of this size gets a stretched one.
  button.width = 200;
  button.height = 100;
  TemplateControl missingButton = button;
  missingButton.id = 21;
  // An id that is not in the table. The button is still created, only without a picture.
  missingButton.imageId = 404;
  // Ids 1 and 2 differ only in whether a stretch is needed. Ids 3 to 5 use negative image ids: -1
  // gives an icon control the program's own icon but a bitmap control nothing, and -2 gives
  // nothing. Ids 7 and 8 name entries that exist but hold the wrong kind of data.
  stored.controls = {
      ImageControl(1, kStaticBitmap, 5, 200, 100), ImageControl(2, kStaticBitmap, 5, 100, 50),
      ImageControl(3, kStaticBitmap, -1, 100, 50), ImageControl(4, kStaticIcon, -1, 32, 32),
      ImageControl(5, kStaticIcon, -2, 32, 32),    ImageControl(6, kStaticIcon, 6, 32, 32),
      ImageControl(7, kStaticIcon, 9, 32, 32),     ImageControl(8, kStaticBitmap, 6, 32, 32),
      button,                                      missingButton,
  };
  // Taken before any icon is loaded, so files that were already in the folder do not disturb the
  // comparison at the end.
  const int iconFilesBefore = TemporaryIconFiles();
  DialogTemplate window;
  ASSERT_EQ(window.CreateAndShow(TemplateBlock(stored), nullptr, GetModuleHandleA(nullptr)), 1);
  // Asks the control itself for the handle it shows; null means it shows no picture.
  auto shown = [&](int id, UINT message, WPARAM kind) {
    return reinterpret_cast<HANDLE>(
        SendMessageA(GetDlgItem(window.window, id), message, kind, 0));
  };

  HANDLE stretched = shown(1, kGetStaticImage, IMAGE_BITMAP);
  ASSERT_NE(stretched, nullptr);
  EXPECT_EQ(BitmapSize(stretched).cx, 200);
  EXPECT_EQ(BitmapSize(stretched).cy, 100);
  HANDLE asStored = shown(2, kGetStaticImage, IMAGE_BITMAP);
  ASSERT_NE(asStored, nullptr);
  EXPECT_EQ(BitmapSize(asStored).cx, 100);
  EXPECT_EQ(BitmapSize(asStored).cy, 50);
  EXPECT_EQ(shown(3, kGetStaticImage, IMAGE_BITMAP), nullptr);

  EXPECT_EQ(shown(4, kGetStaticImage, IMAGE_ICON),
            LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101)));
  // The comparison above would also hold if both handles were null, for instance without icon 101
  // in the test program, so null is ruled out here.
  EXPECT_NE(shown(4, kGetStaticImage, IMAGE_ICON), nullptr);
  EXPECT_EQ(shown(5, kGetStaticImage, IMAGE_ICON), nullptr);
  HANDLE stored6 = shown(6, kGetStaticImage, IMAGE_ICON);
  ASSERT_NE(stored6, nullptr);
  ICONINFO iconInfo = {};
  ASSERT_TRUE(GetIconInfo(static_cast<HICON>(stored6), &iconInfo));
  EXPECT_EQ(BitmapSize(iconInfo.hbmColor).cx, 32);
  // GetIconInfo makes new bitmaps for its caller, who has to delete them; the icon itself stays
  // with its control.
  DeleteObject(iconInfo.hbmColor);
  DeleteObject(iconInfo.hbmMask);
  EXPECT_EQ(shown(7, kGetStaticImage, IMAGE_ICON), nullptr);
  EXPECT_EQ(shown(8, kGetStaticImage, IMAGE_BITMAP), nullptr);  // an icon is no bitmap

  HANDLE onButton = shown(20, kGetButtonImage, IMAGE_BITMAP);
  ASSERT_NE(onButton, nullptr);
  EXPECT_EQ(BitmapSize(onButton).cx, 100);
  EXPECT_EQ(BitmapSize(onButton).cy, 50);
  EXPECT_EQ(shown(21, kGetButtonImage, IMAGE_BITMAP), nullptr);

  // The window still exists here, so the icon's temporary file must go once the icon is loaded and
  // not only when the window closes.
  EXPECT_EQ(TemporaryIconFiles(), iconFilesBefore);
}

DWORD WINAPI MissingTempFolder(DWORD length, LPSTR buffer) {
  const char folder[] = "C:\\no such folder\\";
  lstrcpynA(buffer, folder, static_cast<int>(length));
  // Like the system's function, reports the length without the terminating zero, which sizeof
  // includes.
  return sizeof folder - 1;
}

// While the seam is in place the folder does not exist, so the file cannot be made and the load
// gives null. Once the scope ends the same entry loads, which shows that the failure did not
// damage it. Id 7 is simply not in the table.
TEST_F(Images, IconLoadFailsWhenItsFileCannotBeWritten) {
  LoadImages({{6, IconFile()}});
  {
    const SwappedSeam temp(TempPathSource, MissingTempFolder);
    EXPECT_EQ(LoadIconImage(6), nullptr);
  }
  HICON icon = LoadIconImage(6);
  EXPECT_NE(icon, nullptr);
  DestroyIcon(icon);
  EXPECT_EQ(LoadIconImage(7), nullptr);
}

// Stands in for another program that makes a file under the name MakeTempFileName has just
// found free, up to a number of times; what it made stays with its bytes.
struct NameTaker {
  std::string directory;
  int limit = 0;
  std::vector<std::pair<std::string, std::string>> made;
};
// The replaced functions have the system's signatures and no room for a context argument, so they
// reach the test's taker through this pointer. It must be set before the seams are put in place
// and may be cleared only after they are gone.
NameTaker* gTaker = nullptr;
DWORD WINAPI TakerTempPath(DWORD length, LPSTR buffer) {
  lstrcpynA(buffer, gTaker->directory.c_str(), static_cast<int>(length));
  return static_cast<DWORD>(gTaker->directory.size());
}
DWORD WINAPI TakenRightAfterTheTest(LPCSTR path) {
  // The attributes are read before the file is made and returned unchanged afterwards. The caller
  // thus hears that the name is free when it has just been taken.
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES &&
      static_cast<int>(gTaker->made.size()) < gTaker->limit) {
    // The path is part of the text, so every file has its own contents, and a file that was
    // overwritten or exchanged shows.
    const std::string bytes = std::string("another program's file ") + path;
    EXPECT_TRUE(WriteWholeFile(path, bytes));
    gTaker->made.push_back({path, bytes});
  }
  return attributes;
}

// A file that another program makes under the icon's temporary name is neither written, nor
// read, nor deleted: the icon takes another name, and after a few taken names it is left out.
TEST_F(Images, IconFileNameTakenByAnotherProgram) {
  LoadImages({{6, IconFile()}});
  // With one name taken the second attempt succeeds. The limit of 1000 lies above the number of
  // names the loader tries, so it gives up and returns null.
  const struct {
    const char* what;
    int taken;
    bool shown;
  } cases[] = {
      {"one name taken", 1, true},
      {"every name taken", 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir("icon-names");
    NameTaker taker;
    taker.directory = dir.Path("");
    taker.limit = c.taken;
    gTaker = &taker;
    HICON icon = nullptr;
    {
      const SwappedSeam temp(TempPathSource, TakerTempPath);
      const SwappedSeam probe(TempNameProbe, TakenRightAfterTheTest);
      icon = LoadIconImage(6);
    }
    gTaker = nullptr;
    EXPECT_EQ(icon != nullptr, c.shown);
    if (icon) DestroyIcon(icon);
    // If the probe had not been called, the checks below would pass without having tested
    // anything.
    ASSERT_FALSE(taker.made.empty());
    for (const auto& file : taker.made) EXPECT_EQ(ReadWholeFile(file.first), file.second);
    // Nothing of the uninstaller's own is left behind.
    WIN32_FIND_DATAA found;
    int files = 0;
    HANDLE search = FindFirstFileA((taker.directory + "*.ico").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do ++files;
      while (FindNextFileA(search, &found));
      FindClose(search);
    }
    // As many icon files as the taker made: one more would be the loader's own file left behind,
    // one fewer a foreign file deleted.
    EXPECT_EQ(files, static_cast<int>(taker.made.size()));
  }
}

}  // namespace

namespace {

TEST(UninstallerResources, IconAndHandCursorAreInTheProgram) {
  // Mapped as data, the program's resources can be read without running any of its code.
  HMODULE program = LoadLibraryExA(UninstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  HCURSOR hand = static_cast<HCURSOR>(
      LoadImageA(program, MAKEINTRESOURCEA(114), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
  ASSERT_NE(hand, nullptr);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(hand, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 12u);  // the fingertip
  EXPECT_EQ(info.yHotspot, 1u);
  // A black-and-white cursor has no colour bitmap, only a mask, so the first handle may be null.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyCursor(hand);

  HICON icon = static_cast<HICON>(
      LoadImageA(program, MAKEINTRESOURCEA(101), IMAGE_ICON, 32, 32, 0));
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  EXPECT_EQ(BitmapSize(info.hbmColor).cx, 32);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  FreeLibrary(program);
}

// The colour of the hand cursor's pixel (x, y) drawn over a background of the given colour.
COLORREF HandCursorPixel(HCURSOR hand, int x, int y, COLORREF background) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context, because a new memory context holds a monochrome bitmap and
  // anything compatible with it would be monochrome too.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(background);
  const RECT all = {0, 0, 32, 32};
  FillRect(dc, &all, brush);
  DrawIconEx(dc, 0, 0, hand, 32, 32, 0, nullptr, DI_NORMAL);
  const COLORREF pixel = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixel;
}

// The hand is a white hand with a black outline over a transparent ground, whatever lies below.
TEST(UninstallerResources, HandCursorDrawsItsOutlineAndFillOverAnyGround) {
  HMODULE program = LoadLibraryExA(UninstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  HCURSOR hand = static_cast<HCURSOR>(
      LoadImageA(program, MAKEINTRESOURCEA(114), IMAGE_CURSOR, 32, 32, 0));
  ASSERT_NE(hand, nullptr);
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255), ground = RGB(0, 128, 128);
  struct Case {
    int x, y;
    // An RGB value leaves the top byte 0, so this marker cannot be mistaken for a colour.
    COLORREF expected;  // 0xFFFFFFFF: the ground
  } cases[] = {
      {12, 1, black},        // the fingertip's outline
      {12, 2, white},        // inside the finger
      {18, 18, black},       // the bottom edge
      {0, 0, 0xFFFFFFFF},    // beside the hand
      {30, 30, 0xFFFFFFFF},  // below it
  };
  for (const Case& c : cases) {
    // One ground is not enough: a missing fill goes unseen over white and a missing outline over
    // black. The third ground shows both.
    for (COLORREF below : {white, black, ground}) {
      const COLORREF expected = c.expected == 0xFFFFFFFF ? below : c.expected;
      EXPECT_EQ(HandCursorPixel(hand, c.x, c.y, below), expected)
          << "pixel " << c.x << "," << c.y << " over " << std::hex << below;
    }
  }
  DestroyCursor(hand);
  FreeLibrary(program);
}

// The text of the element that begins at or after from, tags included; empty when it is
// missing.
std::string Element(const std::string& xml, const std::string& name, size_t from = 0) {
  // Only the beginning of the name is compared, so attributes may follow, but a longer name with
  // the same beginning would match as well.
  const size_t start = xml.find("<" + name, from);
  if (start == std::string::npos) return "";
  const size_t end = xml.find("</" + name + ">", start);
  if (end == std::string::npos) return "";
  // The closing tag is the name plus three characters, its bracket, slash and end bracket. The
  // first closing tag ends the element, so nested elements of one name are not told apart.
  return xml.substr(start, end + name.size() + 3 - start);
}

TEST(UninstallerResources, ManifestAsksForCommonControlsSixAndDeclaresItselfDpiAware) {
  HMODULE program = LoadLibraryExA(UninstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  // A program's manifest is the resource of type 24 with number 1.
  HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(found, nullptr);
  const char* data = static_cast<const char*>(LockResource(LoadResource(program, found)));
  ASSERT_NE(data, nullptr);
  // The pointer leads into the mapped program, so the text has to be copied before FreeLibrary.
  // Resource data has no terminating zero, hence the explicit size.
  const std::string manifest(data, SizeofResource(program, found));
  FreeLibrary(program);

  EXPECT_NE(manifest.find("name=\"DornikSoftware.VelmarInstallWizard.VelmarUninstaller\" "
                          "version=\"1.0.0.0\""),
            std::string::npos);
  const std::string dependency = Element(manifest, "dependency");
  EXPECT_NE(dependency.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos)
      << dependency;
  // The program scales itself to the screen's dots per inch, so the system must not.
  const std::string application = Element(manifest, "application");
  // Found at position 0, so the element opens with exactly this tag and namespace.
  EXPECT_EQ(application.find("<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">"), 0u)
      << manifest;
  const std::string settings = Element(application, "windowsSettings");
  // The whole element is compared, so a different namespace, or even spaces around the value,
  // would fail.
  EXPECT_EQ(Element(settings, "dpiAware"),
            "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true"
            "</dpiAware>")
      << manifest;
}

}  // namespace
