// Holds a file open for tests: "file_holder PATH MILLISECONDS [read]". Without "read" the file
// is open for reading and writing without sharing; with it, open for reading and shared for
// reading only, so that others may read it but not write it. Creates "<PATH>.held" once the
// file is open, so that a test knows when to go on.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const bool shareRead = argc > 3 && strcmp(argv[3], "read") == 0;
  HANDLE file = CreateFileA(argv[1], shareRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                            shareRead ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const std::string held = std::string(argv[1]) + ".held";
  CloseHandle(CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  Sleep(static_cast<DWORD>(strtoul(argv[2], nullptr, 10)));
  CloseHandle(file);
  return 0;
}
