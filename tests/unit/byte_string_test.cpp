/*
 * Pins down how ByteString stores, borrows, searches and edits its bytes. The storage tests look
 * behind the class at its global memory block, to see when it grows, is kept or is copied; the
 * others compare contents through Bytes, which shows NULs as well. Many cases sit on a boundary:
 * an index equal to the length, a range one byte too long, or an offset near 2^32 whose sum would
 * wrap round to a small number.
 */
#include "foundation/byte_string.h"

#include <gtest/gtest.h>

#include <string>

#include "support/byte_string_helpers.h"

namespace {

// GlobalHandle turns the data pointer back into its block's handle. This needs a string that owns
// its block: a borrowed view points into another string's.
SIZE_T BlockSize(const ByteString& s) { return GlobalSize(GlobalHandle(s.Data())); }

TEST(ByteStringStorage, BlockGrowsGeometricallyAndKeepsItsSize) {
  ByteString s("abc");
  EXPECT_EQ(BlockSize(s), 3u);  // the first block is exact
  char* view = s.CStr();
  EXPECT_STREQ(view, "abc");
  EXPECT_EQ(s.Length(), 3u);
  // CStr needs a fourth byte for the NUL, which makes the block grow while the length stays 3.
  EXPECT_GE(BlockSize(s), 4u);
  s.AppendByte('d');
  EXPECT_EQ(s.Length(), 4u);
  EXPECT_EQ(Bytes(s), "abcd");  // no NUL kept
  // A string grown a byte at a time, or reused for shorter contents, keeps its block.
  for (int i = 0; i < 1000; ++i) s.AppendByte('x');
  const SIZE_T grown = BlockSize(s);
  EXPECT_GE(grown, 1004u);
  // After 1000 more bytes the length is 1004. The upper limit of 2024 leaves room for doubling,
  // but not for much more.
  EXPECT_LT(grown, 2 * 1004u + 16);
  const uint8_t* before = s.Data();
  s.Assign("short");
  EXPECT_EQ(Bytes(s), "short");
  s.CStr();
  // The same pointer and block size show that neither the shorter contents nor the NUL after them
  // led to a new block.
  EXPECT_EQ(s.Data(), before);
  EXPECT_EQ(BlockSize(s), grown);
}

TEST(ByteStringStorage, BorrowedBytesAreCopiedAtTheFirstChange) {
  ByteString owner("C:\\App\\file.txt");
  ByteString view;
  // Offset 3 and length 3 pick "App" out of the path.
  view.Borrow(owner, 3, 3);
  EXPECT_EQ(Bytes(view), "App");
  EXPECT_EQ(view.Data(), owner.Data() + 3);  // read in place
  ByteString copy(view);
  EXPECT_EQ(Bytes(copy), "App");
  // Every change takes a copy first; the owner stays as it was.
  struct Change {
    const char* what;
    void (*apply)(ByteString&);
    const char* result;
  } const changes[] = {
      {"append", [](ByteString& s) { s.AppendByte('!'); }, "App!"},
      {"erase", [](ByteString& s) { s.Erase(0, 1); }, "pp"},
      {"upper", [](ByteString& s) { s.ToUpper(); }, "APP"},
      {"in place", [](ByteString& s) { s.MutableData()[0] = 'X'; }, "Xpp"},
      {"terminator", [](ByteString& s) { EXPECT_STREQ(s.CStr(), "App"); }, "App"},
      {"assign", [](ByteString& s) { s.Assign("new"); }, "new"},
      {"shorter", [](ByteString& s) { s.SetLength(1); }, "A"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // The change before gave the view bytes of its own, so each case borrows afresh.
    view.Borrow(owner, 3, 3);
    c.apply(view);
    EXPECT_EQ(Bytes(view), c.result);
    // The terminator case shows why even CStr must copy: a NUL written in place after "App" would
    // overwrite the owner's backslash.
    EXPECT_EQ(Bytes(owner), "C:\\App\\file.txt");
  }
  view.Borrow(owner, 0, 0);
  EXPECT_EQ(view.Length(), 0u);
  view.Borrow(owner, 10, 100);  // a range past the owner's end borrows nothing
  EXPECT_EQ(view.Length(), 0u);
}

TEST(ByteStringStorage, BlockIsMovableAndLockedWhileInUse) {
  ByteString s("xy");
  HGLOBAL block = GlobalHandle(s.Data());
  ASSERT_NE(block, nullptr);
  EXPECT_NE(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
  // For fixed memory the handle and the pointer would be the same value. A movable block needs its
  // lock for as long as the pointer is in use.
  EXPECT_NE(static_cast<void*>(block), static_cast<const void*>(s.Data()));  // a movable handle
}

TEST(ByteStringStorage, CopiesOwnTheirBytesAndEmptyStringsWork) {
  ByteString a("hello");
  ByteString b(a);
  b.AppendByte('!');
  EXPECT_EQ(Bytes(a), "hello");
  EXPECT_EQ(Bytes(b), "hello!");
  a = a;  // self-assignment leaves it unchanged
  EXPECT_EQ(Bytes(a), "hello");
  ByteString empty;
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_STREQ(empty.CStr(), "");
  // A length of 0 means "up to the NUL", not "nothing".
  empty.AppendText("x", 0);
  EXPECT_EQ(Bytes(empty), "x");
  a.Assign(static_cast<const char*>(nullptr));
  EXPECT_EQ(a.Length(), 0u);
}

TEST(ByteString, BinaryBytesSurviveAppendsAndCopies) {
  ByteString s;
  s.AppendText("a\0b", 3);
  s.AppendByte(0);
  s.AppendByte(0xFF);
  ByteString t;
  t.Append(s);
  t.Append(t);  // appending a string to itself doubles it
  // The literal is split after \xFF because a hex escape runs on through every hex digit, and the
  // "a" that follows is one.
  EXPECT_EQ(Bytes(t), std::string("a\0b\0\xFF" "a\0b\0\xFF", 10));
  t.AppendText("tail\0ignored", 0);
  // The 10 bytes grow by the 4 of "tail", as the text ends at its NUL.
  EXPECT_EQ(t.Length(), 14u);
}

TEST(ByteString, AppendTextUpToItsNulAndLines) {
  ByteString s("a");
  s.Append("bc\0ignored").Append(static_cast<const char*>(nullptr));
  EXPECT_EQ(Bytes(s), "abc");
  ByteString list;
  // An empty line still adds its CR LF.
  list.AppendLine(s).AppendLine(ByteString());
  EXPECT_EQ(Bytes(list), "abc\r\n\r\n");
  // The source is the string being grown, so its 7 bytes must survive a move of the block: 7 + 7 +
  // 2 for the CR LF gives 16.
  list.AppendLine(list);  // a string's own bytes as the line
  EXPECT_EQ(Bytes(list), "abc\r\n\r\nabc\r\n\r\n\r\n");
}

TEST(ByteString, ByteAtAnswers0xFFOutOfRange) {
  ByteString s("ab");
  EXPECT_EQ(s.ByteAt(1), 'b');
  // 0xFF can also be a real byte of the string, so only IsValidIndex tells the end from such a
  // byte.
  EXPECT_EQ(s.ByteAt(2), 0xFF);
  EXPECT_EQ(s.ByteAt(static_cast<uint32_t>(-1)), 0xFF);
  EXPECT_TRUE(s.IsValidIndex(1));
  EXPECT_FALSE(s.IsValidIndex(2));
  EXPECT_FALSE(s.IsValidIndex(-1));
}

TEST(ByteString, CaseFoldingCoversAsciiAndThreeLatinLetters) {
  // Only \xE5, \xE4 and \xF6 fold here. The "{" comes right after "z" in ASCII and checks the
  // upper end of the range.
  ByteString s("abz\xE5\xE4\xF6\xE9\xFF{");
  s.ToUpper();
  EXPECT_EQ(Bytes(s), "ABZ\xC5\xC4\xD6\xE9\xFF{");
}

// forward is the first match at or after start. backward is the first match met going down from
// start, where 0 means from the end: in "xxabcxabc" the matches are at 2 and 6, so start 3 gives 6
// forward and 2 backward, while start 0 gives 6 backward.
struct FindCase {
  const char* haystack;
  const char* needle;
  uint32_t start;
  bool exact;
  int32_t forward;
  int32_t backward;
};

TEST(ByteString, FindTextForwardAndBackward) {
  const FindCase cases[] = {
      {"xxabcxabc", "ABC", 0, false, 2, 6},
      {"xxabcxabc", "ABC", 0, true, -1, -1},
      {"xxabcxabc", "abc", 3, true, 6, 2},
      {"C:\\Dir\\File.txt", "\\", 0, true, 2, 6},
      {"C:\\Dir\\File.txt", "\\", 5, true, 6, 2},
      {"abc", "", 0, true, -1, -1},
      {"", "", 0, true, -1, -1},
      {"", "a", 0, true, -1, -1},
      {"abc", "abc", 3, true, -1, -1},        // start = length
      {"abcd", "cd", 3, true, -1, -1},        // backward: start 3 > n - L = 2
      {"abcd", "abcde", 0, true, -1, -1},
      {"\xE9", "\xC9", 0, false, -1, -1},     // e-acute does not fold
      {"\xF6", "\xD6", 0, false, 0, 0},       // o-diaeresis does
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(std::string(c.haystack) + " / " + c.needle + " from " + std::to_string(c.start));
    ByteString s(c.haystack);
    EXPECT_EQ(s.FindText(c.needle, c.start, c.exact), c.forward);
    EXPECT_EQ(s.FindTextBackward(c.needle, c.start, c.exact), c.backward);
  }
}

TEST(ByteString, FindByte) {
  ByteString s("a/b/c");
  EXPECT_EQ(s.FindByte('/', 0), 1);
  EXPECT_EQ(s.FindByte('/', 2), 3);
  // Position 4 is the last byte and 5 is the length; both find nothing, without an error.
  EXPECT_EQ(s.FindByte('/', 4), -1);
  EXPECT_EQ(s.FindByte('/', 5), -1);
  EXPECT_EQ(s.FindLastByte('/'), 3);
  EXPECT_EQ(s.FindLastByte('a'), 0);
  EXPECT_EQ(s.FindLastByte('x'), -1);
  EXPECT_EQ(ByteString().FindLastByte(0), -1);
}

TEST(ByteString, EraseRefusesOverrunningRanges) {
  ByteString s("abcdef");
  // 3 + 4 goes past the 6 bytes, so nothing is erased, not even the part that exists. Below, 2 + 4
  // ends exactly at the length and is accepted.
  s.Erase(3, 4);
  EXPECT_EQ(Bytes(s), "abcdef");
  s.Erase(static_cast<uint32_t>(-1), 2);  // no wrap-around in the range check
  EXPECT_EQ(Bytes(s), "abcdef");
  s.Erase(2, 4);
  EXPECT_EQ(Bytes(s), "ab");
  s.Erase(0, 1);
  EXPECT_EQ(Bytes(s), "b");
}

TEST(ByteString, EraseTextCountsOccurrences) {
  ByteString all("&File &Edit &&");
  // The numbers are the start and how many matches to remove, where 0 means all of them.
  all.EraseText("&", 0, 0, true);
  EXPECT_EQ(Bytes(all), "File Edit ");
  ByteString two("a-b-c-d");
  two.EraseText("-", 0, 2, true);
  EXPECT_EQ(Bytes(two), "abc-d");
  ByteString later("xAxaX");
  // Starting at 1 keeps the first "x"; the matches at 2 and 4 go, the second because case is
  // ignored.
  later.EraseText("x", 1, 0, false);
  EXPECT_EQ(Bytes(later), "xAa");
  ByteString none("abc");
  none.EraseText("", 0, 0, true);
  EXPECT_EQ(Bytes(none), "abc");
}

TEST(ByteString, InsertAtLengthAppendsAndPastItChangesNothing) {
  ByteString s("ac");
  s.InsertByte('b', 1);
  EXPECT_EQ(Bytes(s), "abc");
  s.InsertText("de", 3, 0);
  EXPECT_EQ(Bytes(s), "abcde");
  s.InsertText("zz", 6, 0);
  s.InsertByte('z', 6);
  EXPECT_EQ(Bytes(s), "abcde");
  // A count of 2 takes only "XY" from the text, where 0 took it up to its NUL.
  s.InsertText("XYZ", 0, 2);
  EXPECT_EQ(Bytes(s), "XYabcde");
}

TEST(ByteString, EqualsComparesLengthAndBytes) {
  EXPECT_TRUE(ByteString().Equals(ByteString(), true));
  EXPECT_TRUE(ByteString().Equals("", true));
  EXPECT_TRUE(ByteString("abc").Equals("ABC", false));
  EXPECT_FALSE(ByteString("abc").Equals("ABC", true));
  EXPECT_FALSE(ByteString("abc").Equals("abcd", false));
  // The bytes after the NUL count too, so this pair matches only because "b" and "B" fold.
  EXPECT_TRUE(Make(std::string("a\0b", 3)).Equals(Make(std::string("A\0B", 3)), false));
}

TEST(ByteString, ReadBigEndianNumbersNeedAllTheirBytes) {
  ByteString s = Make("\x12\x34\x56\x78");
  EXPECT_EQ(s.ReadBE16(0), 0x1234);
  EXPECT_EQ(s.ReadBE16(2), 0x5678);
  EXPECT_EQ(s.ReadBE16(3), -1);
  EXPECT_EQ(s.ReadBE32(0), 0x12345678);
  EXPECT_EQ(s.ReadBE32(1), -1);
  EXPECT_EQ(Make("\x12\x34\x56").ReadBE32(0), -1);
  EXPECT_EQ(Make("\x12\x34").ReadBE16(1), -1);
  // The result is signed, so a stored FF FF FF FF would read the same as the -1 for missing bytes.
  EXPECT_EQ(Make("\xFF\xFF\xFF\xFE").ReadBE32(0), -2);
  // The offset is 2^32 - 2; adding the 4 bytes in 32 bits would wrap to 2 and seem to fit.
  EXPECT_EQ(s.ReadBE32(static_cast<uint32_t>(-2)), -1);
}

TEST(ByteString, SubstringSharesOneResultAndOverrunYieldsWhole) {
  ByteString s("abcdef");
  ByteString& first = s.Substring(2, 3);
  EXPECT_EQ(Bytes(first), "cde");
  ByteString& second = s.Substring(2, 100);
  // Both calls return the same object, so the second replaces what first showed; a caller that
  // needs a part for longer has to copy it.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(Bytes(second), "abcdef");
  EXPECT_EQ(s.Substring(6, 0).Length(), 0u);
  EXPECT_EQ(Bytes(s.Substring(0, 6)), "abcdef");
  EXPECT_EQ(Bytes(s.Substring(static_cast<uint32_t>(-1), 2)), "abcdef");  // no wrap-around
  ByteString& shared = s.Substring(1, 4);
  // shared holds "bcde" and is both source and target here, so the result must not be cleared
  // before its bytes are read.
  EXPECT_EQ(Bytes(shared.Substring(1, 2)), "cd");  // the shared result as receiver
}

struct LineStep {
  std::string line;
  int32_t cursorAfter;
};

// One cursor runs through all the steps, as in a caller's loop. Each step checks the line and also
// where the next one starts.
void ExpectLines(const std::string& bytes, bool binary, const std::vector<LineStep>& steps) {
  ByteString s = Make(bytes);
  int32_t cursor = 0;
  ByteString out;
  for (const LineStep& step : steps) {
    s.ReadLine(&cursor, out, binary);
    EXPECT_EQ(Bytes(out), step.line);
    EXPECT_EQ(cursor, step.cursorAfter);
  }
}

TEST(ByteString, ReadLineSplitsOnCrLf) {
  {
    SCOPED_TRACE("a CR LF b");
    // The first read passes "a" and its CR LF, 0 to 3; the second takes "b" up to the length, 4. A
    // third gives the error text as its line and leaves the cursor alone.
    ExpectLines("a\r\nb", false, {{"a", 3}, {"b", 4}, {"Out of bounds", 4}});
  }
  {
    SCOPED_TRACE("final CR LF gives no extra line");
    ExpectLines("a\r\n", false, {{"a", 3}, {"Out of bounds", 3}});
  }
  {
    SCOPED_TRACE("CR LF alone");
    ExpectLines("\r\n", false, {{"", 2}});
  }
  {
    SCOPED_TRACE("lone CR at the end stays in the line");
    ExpectLines("x\r\ny\r", false, {{"x", 3}, {"y\r", 5}});
  }
  {
    SCOPED_TRACE("text mode stops at NUL");
    // Only the line is cut at the NUL. The cursor still goes past the CR LF, to 5, so the next
    // read starts at "c".
    ExpectLines(std::string("a\0b\r\nc", 6), false, {{"a", 5}, {"c", 6}});
  }
  {
    SCOPED_TRACE("text mode stops at NUL in the last line too");
    ExpectLines(std::string("a\r\nx\0garbage", 12), false, {{"a", 3}, {"x", 12}});
  }
  {
    SCOPED_TRACE("binary mode keeps NUL");
    ExpectLines(std::string("a\0b\r\nc\0d", 8), true,
                {{std::string("a\0b", 3), 5}, {std::string("c\0d", 3), 8}});
  }
}

TEST(ByteString, ReadLineCursorErrors) {
  ByteString s("ab");
  ByteString out;
  s.ReadLine(nullptr, out, false);
  // Errors arrive as text in the output string, so a caller has to tell them from a real line with
  // the same words.
  EXPECT_EQ(Bytes(out), "Invalid param");
  int32_t cursor = -1;
  s.ReadLine(&cursor, out, false);
  EXPECT_EQ(Bytes(out), "Out of bounds");
  EXPECT_EQ(cursor, -1);
  ByteString empty;
  cursor = 0;
  // In an empty string the cursor 0 already equals the length, so there is not even one empty
  // line.
  empty.ReadLine(&cursor, out, true);
  EXPECT_EQ(Bytes(out), "Out of bounds");
  EXPECT_EQ(cursor, 0);
}

TEST(ByteString, FillPlaceholderReplacesOnlyTheFirst) {
  ByteString two("Remove %s and %s?");
  EXPECT_TRUE(FillPlaceholder(two, "App"));
  EXPECT_EQ(Bytes(two), "Remove App and %s?");
  ByteString upper("100%S sure");
  // The placeholder is matched by case, and false means that the text was left as it was.
  EXPECT_FALSE(FillPlaceholder(upper, "x"));
  EXPECT_EQ(Bytes(upper), "100%S sure");
  ByteString empty("[%s]");
  // An empty value still counts as filled: the result tells whether a placeholder was found.
  EXPECT_TRUE(FillPlaceholder(empty, ""));
  EXPECT_EQ(Bytes(empty), "[]");
}

}  // namespace
