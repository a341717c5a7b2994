// What engine/changes.h promises: each operation of a preview answers as the system's own call
// does, with the same result and, where the call fails, the same last error. Each row lays out
// one state, asks the preview's operation and then the system's about it (the preview changes
// nothing, and the system's call fails or changes only what the row laid out for it), with the
// last error set to 0xdeadbeef before each call.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/changes.h"
#include "engine/preview_changes.h"
#include "foundation/file_utils.h"
#include "foundation/pointer_list.h"
#include "support/file_holding.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"

namespace {

// How an operation tells a failure: a BOOL's FALSE, no attributes (both with the last error), or
// a registry call's result, which is itself the error.
enum class Answers { Bool, Attributes, Status };

struct Answer {
  DWORD result;
  DWORD error;  // where the call failed and sets one; else 0
};

class ChangeContract : public testing::Test {
protected:
  void SetUp() override {
    ForgetPreviewRecords();
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, key_.Path("parent\\child")));
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, key_.Path("empty")));
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key_.Path().c_str(), 0, KEY_ALL_ACCESS, &root_),
              ERROR_SUCCESS);
    stack_.Insert(const_cast<char*>("HKEY_CURRENT_USER"), -1);
  }
  void TearDown() override {
    if (root_) RegCloseKey(root_);
    ForgetPreviewRecords();
  }

  Answer Ask(const std::function<DWORD(const ChangeOperations&)>& call,
             const ChangeOperations& changes, Answers kind) {
    SetLastError(0xdeadbeef);
    const DWORD result = call(changes);
    const DWORD error = GetLastError();
    const bool failed = kind == Answers::Bool         ? result == FALSE
                        : kind == Answers::Attributes ? result == INVALID_FILE_ATTRIBUTES
                                                      : false;
    return {result, failed ? error : 0};
  }

  ScratchDir dir_{"change-contract"};
  ScratchKey key_{HKEY_CURRENT_USER,
                  "Software\\VelmarContract" + std::to_string(GetCurrentProcessId())};
  HKEY root_ = nullptr;
  PointerList stack_;  // the key's path as the registry walk passes it
};

TEST_F(ChangeContract, EachPreviewOperationAnswersAsTheSystemsCall) {
  const std::string missing = dir_.Path("missing.txt");
  const std::string underMissing = dir_.Path("nowhere\\missing.txt");
  const std::string readOnly = dir_.Write("read-only.txt", "x");
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string held = dir_.Write("held\\held.txt", "x");
  const std::string full = dir_.Path("full");
  dir_.Write("full\\inside.txt", "x");
  const std::string plain = dir_.Write("plain.txt", "x");
  Program holder;
  ASSERT_TRUE(HoldOpen(holder, held, 20000));

  using Call = std::function<DWORD(const ChangeOperations&)>;
  const auto path = [](const std::string& p) { return p.c_str(); };
  char moved[kTempNameBufferSize];
  const struct Row {
    const char* operation;
    const char* state;
    Answers kind;
    Call call;
  } rows[] = {
      {"deleteFile", "missing", Answers::Bool,
       [&](const ChangeOperations& c) { return DWORD(c.deleteFile(path(missing))); }},
      {"deleteFile", "under a missing folder", Answers::Bool,
       [&](const ChangeOperations& c) { return DWORD(c.deleteFile(path(underMissing))); }},
      {"deleteFile", "read-only", Answers::Bool,
       [&](const ChangeOperations& c) { return DWORD(c.deleteFile(path(readOnly))); }},
      {"deleteFile", "held", Answers::Bool,
       [&](const ChangeOperations& c) { return DWORD(c.deleteFile(path(held))); }},
      {"deleteFile", "a folder", Answers::Bool,
       [&](const ChangeOperations& c) { return DWORD(c.deleteFile(path(full))); }},
      {"removeDirectory", "missing", Answers::Bool,
       [&](const ChangeOperations& c) { return DWORD(c.removeDirectory(path(missing))); }},
      {"removeDirectory", "non-empty folder", Answers::Bool,
       [&](const ChangeOperations& c) { return DWORD(c.removeDirectory(path(full))); }},
      {"removeDirectory", "a file", Answers::Bool,
       [&](const ChangeOperations& c) { return DWORD(c.removeDirectory(path(plain))); }},
      {"fileAttributes", "missing", Answers::Attributes,
       [&](const ChangeOperations& c) { return c.fileAttributes(path(missing)); }},
      {"fileAttributes", "under a missing folder", Answers::Attributes,
       [&](const ChangeOperations& c) { return c.fileAttributes(path(underMissing)); }},
      {"fileAttributes", "read-only", Answers::Attributes,
       [&](const ChangeOperations& c) { return c.fileAttributes(path(readOnly)); }},
      {"clearReadOnly", "missing", Answers::Attributes,
       [&](const ChangeOperations& c) { return c.clearReadOnly(path(missing), false); }},
      {"clearReadOnly", "a folder, files only", Answers::Attributes,
       [&](const ChangeOperations& c) { return c.clearReadOnly(path(full), false); }},
      // The system's call clears the attribute: this row comes after every other that reads it.
      {"clearReadOnly", "read-only", Answers::Attributes,
       [&](const ChangeOperations& c) { return c.clearReadOnly(path(readOnly), false); }},
      {"copyFile", "missing backup", Answers::Bool,
       [&](const ChangeOperations& c) { return DWORD(c.copyFile(path(missing), path(plain))); }},
      {"moveUninstaller", "held", Answers::Bool,
       [&](const ChangeOperations& c) {
         return DWORD(c.moveUninstaller(path(held), path(dir_.Path("")), moved));
       }},
      {"openKey", "missing", Answers::Status,
       [&](const ChangeOperations& c) {
         HKEY key = nullptr;
         const LONG result = c.openKey(root_, &stack_, "missing", KEY_READ, &key);
         if (key) RegCloseKey(key);
         return DWORD(result);
       }},
      {"deleteKey", "missing", Answers::Status,
       [&](const ChangeOperations& c) { return DWORD(c.deleteKey(root_, &stack_, "missing")); }},
      {"deleteKey", "key with a subkey", Answers::Status,
       [&](const ChangeOperations& c) { return DWORD(c.deleteKey(root_, &stack_, "parent")); }},
      {"enumEntry", "key without subkeys", Answers::Status,
       [&](const ChangeOperations& c) {
         HKEY key = nullptr;
         RegOpenKeyExA(root_, "empty", 0, KEY_READ, &key);
         stack_.Insert(const_cast<char*>("empty"), -1);
         char name[260];
         DWORD size = sizeof name;
         const LONG result = c.enumEntry(key, &stack_, false, 0, name, &size);
         stack_.Remove(const_cast<char*>("empty"));
         RegCloseKey(key);
         return DWORD(result);
       }},
      {"deleteValue", "missing value", Answers::Status,
       [&](const ChangeOperations& c) { return DWORD(c.deleteValue(root_, &stack_, "missing")); }},
      {"readCount", "missing value", Answers::Status,
       [&](const ChangeOperations& c) {
         DWORD type = 0, count = 0, size = sizeof count;
         return DWORD(c.readCount(root_, "missing", &type, &count, &size));
       }},
      {"deleteCount", "missing value", Answers::Status,
       [&](const ChangeOperations& c) { return DWORD(c.deleteCount(root_, "missing")); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.operation) + ", " + row.state);
    const Answer preview = Ask(row.call, PreviewChanges, row.kind);
    const Answer system = Ask(row.call, SystemChanges, row.kind);
    EXPECT_EQ(preview.result, system.result);
    EXPECT_EQ(preview.error, system.error);
  }
  holder.Kill();
}

}  // namespace
