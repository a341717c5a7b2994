#include "foundation/handle_owners.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/scratch_dir.h"

namespace {

class HandleOwners : public testing::Test {
protected:
  // Opened without sharing: while a handle to the file is open, no other open succeeds.
  HANDLE OpenAlone(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  bool HeldOpen(const std::string& path) {
    const HANDLE probe = OpenAlone(path);
    if (probe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(probe);
    return false;
  }

  ScratchDir dir_{"handle_owners"};
  const std::string first_ = dir_.Write("first.bin", "1");
  const std::string second_ = dir_.Write("second.bin", "2");
};

TEST_F(HandleOwners, ClosesOnceWhenItGoesOutOfScope) {
  {
    HandleOwner file(OpenAlone(first_));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(HeldOpen(first_));
  }
  EXPECT_FALSE(HeldOpen(first_));

  HandleOwner file(OpenAlone(first_));
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Get(), nullptr);
  EXPECT_FALSE(HeldOpen(first_));
  SetLastError(0xdeadbeef);
  file.Close();  // nothing left to close: no CloseHandle on a stale value
  EXPECT_EQ(GetLastError(), 0xdeadbeefu);
}

TEST_F(HandleOwners, NullAndInvalidHandleValueAreNoHandle) {
  for (HANDLE none : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    SCOPED_TRACE(none == nullptr ? "null" : "INVALID_HANDLE_VALUE");
    SetLastError(0xdeadbeef);
    {
      HandleOwner owner(none);
      EXPECT_FALSE(owner.IsOpen());
    }
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);
  }
  // What CreateFileA answers for a missing file is owned as no handle.
  const HandleOwner missing(OpenAlone(dir_.Path("missing.bin")));
  EXPECT_FALSE(missing.IsOpen());
}

TEST_F(HandleOwners, MovingHandsTheHandleOn) {
  HandleOwner source(OpenAlone(first_));
  ASSERT_TRUE(source.IsOpen());
  {
    HandleOwner moved(std::move(source));
    EXPECT_FALSE(source.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_TRUE(HeldOpen(first_));
  }
  EXPECT_FALSE(HeldOpen(first_));  // closed by the new owner, and the old one holds nothing

  // Assigning closes what the target held before.
  HandleOwner target(OpenAlone(second_));
  HandleOwner other(OpenAlone(first_));
  target = std::move(other);
  EXPECT_FALSE(HeldOpen(second_));
  EXPECT_TRUE(HeldOpen(first_));
  EXPECT_FALSE(other.IsOpen());
  target.Reset(nullptr);
  EXPECT_FALSE(HeldOpen(first_));
}

TEST(KeyOwner, ClosesTheKey) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &opened), ERROR_SUCCESS);
  {
    const KeyOwner key(opened);
    EXPECT_TRUE(key.IsOpen());
    EXPECT_EQ(RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
  }
  EXPECT_EQ(RegQueryInfoKeyA(opened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr),
            ERROR_INVALID_HANDLE);
  EXPECT_FALSE(KeyOwner().IsOpen());
}

TEST(LibraryOwner, FreesTheLibrary) {
  // A system library that nothing else in this program loads.
  const char kLibrary[] = "msimg32.dll";
  ASSERT_EQ(GetModuleHandleA(kLibrary), nullptr);
  {
    const LibraryOwner library(LoadLibraryA(kLibrary));
    ASSERT_TRUE(library.IsOpen());
    EXPECT_NE(GetModuleHandleA(kLibrary), nullptr);
  }
  EXPECT_EQ(GetModuleHandleA(kLibrary), nullptr);
}

TEST_F(HandleOwners, ProcessOwnerClosesBothHandles) {
  // Duplicates of the file's handle stand in for a started process's two handles.
  PROCESS_INFORMATION started = {};
  const HANDLE file = OpenAlone(first_);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &started.hProcess,
                              0, FALSE, DUPLICATE_SAME_ACCESS));
  started.hThread = file;
  {
    ProcessOwner owner(started);
    owner.thread.Close();
    EXPECT_TRUE(HeldOpen(first_));  // the process handle still holds the file
  }
  EXPECT_FALSE(HeldOpen(first_));
}

}  // namespace
