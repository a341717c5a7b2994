/*
 * Checks the list's order, return values and handling of duplicates against small local variables
 * whose addresses serve as entries. Changing calls answer 1 when they changed the list and -1 when
 * they did not, so a result is not an index. Most tests fill a list, make one call and compare the
 * whole content through Entries.
 */
#include "foundation/pointer_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the addresses count; p is the one that the tests insert late or look for in vain.
int a, b, c, p;

std::vector<void*> Entries(const PointerList& list) {
  std::vector<void*> out;
  for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

void Fill(PointerList& list, std::initializer_list<void*> items) {
  // Position -1 appends, so the list keeps the order of the braces.
  for (void* item : items) list.Insert(item, -1);
}

TEST(PointerList, GetAndIndexOfOutOfRange) {
  PointerList list;
  EXPECT_EQ(list.IndexOf(&a), -1);
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_FALSE(list.Modified());
  Fill(list, {&a, &b});
  EXPECT_EQ(list.Get(-1), nullptr);
  EXPECT_EQ(list.Get(2), nullptr);
  EXPECT_EQ(list.IndexOf(&b), 1);
}

TEST(PointerList, InsertPositions) {
  struct Case {
    int32_t position;
    std::vector<void*> expected;
  };
  // A position past the end appends just as -1 does: 5 in a list of two gives a, b, p.
  const Case cases[] = {
      {0, {&p, &a, &b}}, {1, {&a, &p, &b}}, {2, {&a, &b, &p}}, {5, {&a, &b, &p}}, {-1, {&a, &b, &p}}};
  for (const Case& row : cases) {
    SCOPED_TRACE("position " + std::to_string(row.position));
    PointerList list;
    Fill(list, {&a, &b});
    EXPECT_EQ(list.Insert(&p, row.position), 1);
    EXPECT_EQ(Entries(list), row.expected);
  }
}

TEST(PointerList, DuplicateInsertChangesNothing) {
  PointerList list;
  Fill(list, {&a, &b});
  PointerList fresh;
  EXPECT_EQ(fresh.Insert(&a, -1), 1);
  // The refused insert does not move the entry to the asked position either.
  EXPECT_EQ(fresh.Insert(&a, 0), -1);
  EXPECT_EQ(fresh.Count(), 1);
  EXPECT_EQ(list.Insert(&b, 0), -1);
  EXPECT_EQ(Entries(list), (std::vector<void*>{&a, &b}));
  EXPECT_EQ(list.Insert(nullptr, -1), 1);  // null is a value like any other, once
  EXPECT_EQ(list.Insert(nullptr, -1), -1);
  EXPECT_EQ(list.IndexOf(nullptr), 2);
}

TEST(PointerList, ModifiedIsSetOnlyByChanges) {
  PointerList list;
  // On an empty list both calls fail, and a failed call must not set the flag.
  list.Remove(&a);
  list.Move(0, 1);
  EXPECT_FALSE(list.Modified());
  list.Insert(&a, -1);
  EXPECT_TRUE(list.Modified());
}

TEST(PointerList, Move) {
  struct Case {
    int32_t from, to;
    int result;
    std::vector<void*> expected;
  };
  // The target is the index in the finished list: moving 0 to 2 turns a, b, c into b, c, a. Equal
  // or outside positions change nothing.
  const Case cases[] = {
      {0, 2, 1, {&b, &c, &a}}, {2, 0, 1, {&c, &a, &b}}, {1, 1, -1, {&a, &b, &c}},
      {-1, 0, -1, {&a, &b, &c}}, {0, 3, -1, {&a, &b, &c}}};
  for (const Case& row : cases) {
    SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
    PointerList list;
    Fill(list, {&a, &b, &c});
    EXPECT_EQ(list.Move(row.from, row.to), row.result);
    EXPECT_EQ(Entries(list), row.expected);
  }
}

TEST(PointerList, RemoveKeepsOrderAndExactStorage) {
  PointerList list;
  Fill(list, {&a, &b, &c});
  EXPECT_EQ(list.Remove(&p), -1);
  EXPECT_EQ(list.Remove(&b), 1);
  EXPECT_EQ(Entries(list), (std::vector<void*>{&a, &c}));
  EXPECT_EQ(list.Remove(list.Get(list.Count() - 1)), 1);  // pop
  EXPECT_EQ(list.Remove(&a), 1);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_EQ(list.Insert(&a, -1), 1);  // usable again after becoming empty
  EXPECT_EQ(list.Get(0), &a);
}

}  // namespace
