// Holds a file open for tests: "file_holder PATH MILLISECONDS [read|read-delete|all]". Without
// a sharing word the file is open for reading and writing without sharing; with "read", open
// for reading and shared for reading only, so that others may read it but not write it; with
// "read-delete", open for reading and shared for reading and deletion; with "all", open for
// reading and writing and shared for reading, writing and deletion. Creates "<PATH>.held" once
// the file is open, so that a test knows when to go on.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* sharing = argc > 3 ? argv[3] : "";
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  DWORD share = 0;
  if (strcmp(sharing, "read") == 0) {
    access = GENERIC_READ;
    share = FILE_SHARE_READ;
  } else if (strcmp(sharing, "read-delete") == 0) {
    access = GENERIC_READ;
    share = FILE_SHARE_READ | FILE_SHARE_DELETE;
  } else if (strcmp(sharing, "all") == 0) {
    share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  }
  HANDLE file = CreateFileA(argv[1], access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const std::string held = std::string(argv[1]) + ".held";
  CloseHandle(CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  Sleep(static_cast<DWORD>(strtoul(argv[2], nullptr, 10)));
  CloseHandle(file);
  return 0;
}
