// The packer's code pages against the system's conversions: every byte and every pair of a
// lead byte and a second byte reads as the character that MultiByteToWideChar gives, and every
// character of the Basic Multilingual Plane is written as WideCharToMultiByte writes it. The
// characters that a user defines (the private use area) and the C1 controls, which the
// published tables leave out, are not in the packer's.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "description/code_page.h"

namespace {

bool LeftOut(uint32_t codePoint) {
  return (codePoint >= 0xE000 && codePoint <= 0xF8FF) || (codePoint >= 0x80 && codePoint <= 0x9F);
}

// The character that the system reads the bytes as, or 0.
uint32_t SystemCharacter(UINT number, const std::string& bytes) {
  WCHAR wide[4];
  const int count = MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, bytes.data(),
                                        static_cast<int>(bytes.size()), wide, 4);
  return count == 1 ? wide[0] : 0;
}

std::string Utf8Of(uint32_t codePoint) {
  std::string text;
  AppendUtf8(text, codePoint);
  return text;
}

TEST(CodePageAgreement, DoubleByteCodePagesReadAndWriteAsTheSystemDoes) {
  for (const int number : {932, 936, 949, 950}) {
    SCOPED_TRACE(number);
    CodePage codePage;
    ASSERT_TRUE(FindCodePage(number, codePage));
    int read = 0, differ = 0;
    for (int lead = 0x80; lead < 0x100; ++lead) {
      const bool pairs = IsDBCSLeadByteEx(static_cast<UINT>(number), static_cast<BYTE>(lead));
      for (int second = pairs ? 0x01 : 0x100; second < (pairs ? 0x100 : 0x101); ++second) {
        std::string bytes(1, static_cast<char>(lead));
        if (pairs) bytes += static_cast<char>(second);
        uint32_t expected = SystemCharacter(static_cast<UINT>(number), bytes);
        if (LeftOut(expected)) expected = 0;
        const bool decodes = CanDecode(bytes, codePage);
        const std::string text = DecodeText(bytes, codePage);
        if (decodes != (expected != 0) || (expected && text != Utf8Of(expected))) {
          if (++differ <= 5) ADD_FAILURE() << "bytes " << std::hex << lead << " " << second;
        }
        read += expected != 0;
      }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(read, 7000);

    differ = 0;
    for (uint32_t c = 0x80; c < 0x10000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const WCHAR wide = static_cast<WCHAR>(c);
      char out[4];
      BOOL defaulted = FALSE;
      const int count = WideCharToMultiByte(static_cast<UINT>(number), WC_NO_BEST_FIT_CHARS, &wide,
                                            1, out, 4, nullptr, &defaulted);
      const std::string expected =
          count > 0 && !defaulted && !LeftOut(c) ? std::string(out, static_cast<size_t>(count)) : "";
      std::string bytes, problem;
      const bool encodes = EncodeText(Utf8Of(c), codePage, bytes, problem);
      if (encodes != !expected.empty() || (encodes && bytes != expected)) {
        if (++differ <= 5) ADD_FAILURE() << "U+" << std::hex << c;
      }
    }
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace
