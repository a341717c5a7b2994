// Owners of what the uninstaller opens from the system: a kernel handle (a file, a process or
// thread, a token), a registry key, a search of a folder and a loaded library. Each closes what it holds when it goes
// out of scope, so that a function with several exits closes on every one of them.
//
// An owner cannot be copied. It can be moved where a function hands what it opened on; the
// source is then empty. Get lends the value, which stays owned; Close closes early, where
// something must happen only after the close (a key is deleted once it is closed), and leaves
// the owner empty. An empty owner closes nothing.
#pragma once

#include <windows.h>

template <typename Traits>
class SystemOwner {
public:
  typedef typename Traits::Value Value;

  constexpr SystemOwner() : value_(nullptr) {}
  explicit SystemOwner(Value value) : value_(value) {}
  ~SystemOwner() { Close(); }
  SystemOwner(SystemOwner&& other) : value_(other.value_) { other.value_ = nullptr; }
  SystemOwner& operator=(SystemOwner&& other) {
    if (this != &other) {
      Reset(other.value_);
      other.value_ = nullptr;
    }
    return *this;
  }
  SystemOwner(const SystemOwner&) = delete;
  SystemOwner& operator=(const SystemOwner&) = delete;

  bool IsOpen() const { return Traits::IsOpen(value_); }
  Value Get() const { return value_; }

  // Closes what is held, then holds value.
  void Reset(Value value) {
    Close();
    value_ = value;
  }
  void Close() {
    if (Traits::IsOpen(value_)) Traits::Close(value_);
    value_ = nullptr;
  }

private:
  Value value_;
};

// Both null and INVALID_HANDLE_VALUE mean no handle: CreateFileA answers the one on failure,
// most other calls the other.
struct KernelHandleTraits {
  typedef HANDLE Value;
  static bool IsOpen(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { CloseHandle(handle); }
};
typedef SystemOwner<KernelHandleTraits> HandleOwner;

// A key that the program opened, never one of the predefined roots (HKEY_LOCAL_MACHINE and the
// others), which are not closed.
struct RegistryKeyTraits {
  typedef HKEY Value;
  static bool IsOpen(HKEY key) { return key != nullptr; }
  static void Close(HKEY key) { RegCloseKey(key); }
};
typedef SystemOwner<RegistryKeyTraits> KeyOwner;

// A search of a folder's entries, which FindFirstFileA answers with INVALID_HANDLE_VALUE when
// it finds none.
struct SearchTraits {
  typedef HANDLE Value;
  static bool IsOpen(HANDLE search) { return search != nullptr && search != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE search) { FindClose(search); }
};
typedef SystemOwner<SearchTraits> SearchOwner;

struct LibraryTraits {
  typedef HMODULE Value;
  static bool IsOpen(HMODULE library) { return library != nullptr; }
  static void Close(HMODULE library) { FreeLibrary(library); }
};
typedef SystemOwner<LibraryTraits> LibraryOwner;

// Both handles that CreateProcessA hands back for a started process.
struct ProcessOwner {
  explicit ProcessOwner(const PROCESS_INFORMATION& started)
      : process(started.hProcess), thread(started.hThread) {}
  HandleOwner process;
  HandleOwner thread;
};
