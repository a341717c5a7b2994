/* A program packed as the uninstaller is: its code and its data (packed_data.h, which
   packed_data.py writes) are stored compressed and written out by the start routine. It ends
   with 0 when its data hash to what they were built with and its code is read-only again, as
   linked; 1 for other data, 2 for code left writable. */
#include <windows.h>

#include "packed_data.h"

void WINAPI ProgramStart(void) {
  /* Read through a pointer the compiler cannot follow, so the hash is computed at run time. */
  const unsigned char* volatile data = kPackedData;
  unsigned int hash = 2166136261u;
  for (unsigned int i = 0; i < sizeof kPackedData; ++i) hash = (hash ^ data[i]) * 16777619u;
  if (hash != PACKED_DATA_HASH) ExitProcess(1);

  /* The start routine finds VirtualProtect through these two imports, which the uninstaller has
     too. */
  MEMORY_BASIC_INFORMATION code;
  if (!GetProcAddress(GetModuleHandleA("KERNEL32"), "VirtualQuery") ||
      !VirtualQuery((const void*)ProgramStart, &code, sizeof code) ||
      code.Protect != PAGE_EXECUTE_READ) {
    ExitProcess(2);
  }
  ExitProcess(0);
}
