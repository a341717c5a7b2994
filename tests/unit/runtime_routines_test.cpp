// The shipped binaries' own memory and string routines, renamed Own_*, checked against plain
// byte-by-byte expectations for every length and alignment that their word and byte steps
// split differently, and for overlapping moves in both directions.
#include <gtest/gtest.h>

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

extern "C" {
void* Own_memcpy(void* target, const void* source, size_t count);
void* Own_memmove(void* target, const void* source, size_t count);
void* Own_memset(void* target, int value, size_t count);
int Own_memcmp(const void* left, const void* right, size_t count);
void* Own_memchr(const void* bytes, int value, size_t count);
size_t Own_strlen(const char* text);
}

namespace {

const uint8_t kPoison = 0xBD;

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

TEST(RuntimeRoutines, CopyAndFillTouchExactlyTheirBytes) {
  for (size_t offset = 0; offset < 4; ++offset) {
    for (size_t count = 0; count < 40; ++count) {
      SCOPED_TRACE("offset " + std::to_string(offset) + ", count " + std::to_string(count));
      const std::vector<uint8_t> source = Pattern(count + 8);
      std::vector<uint8_t> target(count + 8, kPoison);
      EXPECT_EQ(Own_memcpy(target.data() + offset, source.data() + 3, count), target.data() + offset);
      for (size_t i = 0; i < target.size(); ++i) {
        const bool inside = i >= offset && i < offset + count;
        ASSERT_EQ(target[i], inside ? source[i - offset + 3] : kPoison) << "byte " << i;
      }

      std::vector<uint8_t> filled(count + 8, kPoison);
      EXPECT_EQ(Own_memset(filled.data() + offset, 0x1A5, count), filled.data() + offset);
      for (size_t i = 0; i < filled.size(); ++i) {
        const bool inside = i >= offset && i < offset + count;
        ASSERT_EQ(filled[i], inside ? 0xA5 : kPoison) << "byte " << i;
      }
    }
  }
}

TEST(RuntimeRoutines, MoveHandlesOverlapInBothDirections) {
  for (int shift : {-9, -4, -1, 1, 3, 4, 17}) {
    for (size_t count : {0u, 1u, 5u, 31u}) {
      SCOPED_TRACE("shift " + std::to_string(shift) + ", count " + std::to_string(count));
      std::vector<uint8_t> bytes = Pattern(64);
      std::vector<uint8_t> expected = bytes;
      const size_t from = 20;
      const size_t to = static_cast<size_t>(static_cast<int>(from) + shift);
      for (size_t i = 0; i < count; ++i) expected[to + i] = bytes[from + i];
      EXPECT_EQ(Own_memmove(bytes.data() + to, bytes.data() + from, count), bytes.data() + to);
      EXPECT_EQ(bytes, expected);
    }
  }
  // The direction flag is clear again afterwards: a forward copy still works.
  std::vector<uint8_t> source = Pattern(16), target(16, 0);
  Own_memcpy(target.data(), source.data(), 16);
  EXPECT_EQ(target, source);
}

TEST(RuntimeRoutines, CompareSearchAndLength) {
  const uint8_t low[] = {1, 2, 0x7F};
  const uint8_t high[] = {1, 2, 0x80};
  EXPECT_EQ(Own_memcmp(low, high, 3), -1);  // bytes compare unsigned
  EXPECT_EQ(Own_memcmp(high, low, 3), 1);
  EXPECT_EQ(Own_memcmp(low, high, 2), 0);
  EXPECT_EQ(Own_memcmp(low, high, 0), 0);

  const char text[] = "ab\0cd\xE5";
  EXPECT_EQ(Own_memchr(text, 0, 6), text + 2);
  EXPECT_EQ(Own_memchr(text, 0x1E5, 6), text + 5);  // only the low byte of the value counts
  EXPECT_EQ(Own_memchr(text, 'd', 4), nullptr);      // never past the count

  EXPECT_EQ(Own_strlen(""), 0u);
  EXPECT_EQ(Own_strlen("uninstall"), 9u);
}

}  // namespace
