/* A program packed as the uninstaller is: its code and its data (packed_data.h, which
   packed_data.py writes) are stored compressed and written out by the start routine. It ends
   with 0 when its data hash to what they were built with, 1 otherwise. */
#include <windows.h>

#include "packed_data.h"

void WINAPI ProgramStart(void) {
  /* Read through a pointer the compiler cannot follow, so the hash is computed at run time. */
  const unsigned char* volatile data = kPackedData;
  unsigned int hash = 2166136261u;
  for (unsigned int i = 0; i < sizeof kPackedData; ++i) hash = (hash ^ data[i]) * 16777619u;
  ExitProcess(hash == PACKED_DATA_HASH ? 0 : 1);
}
