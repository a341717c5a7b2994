/* Throwaway programs that the oldest-target check must refuse, each built with one fault (see
   CMakeLists.txt): code for a later processor, the C run-time, a function that Windows 95
   lacks, or a later system version in the header. */
#include <windows.h>

static int Larger(int a, int b) { return a > b ? a : b; }

static int Run(void) {
  int result = Larger((int)GetTickCount(), 5);
#ifdef USE_LATER_FUNCTION
  WIN32_FILE_ATTRIBUTE_DATA data;
  result += GetFileAttributesExA("C:\\", GetFileExInfoStandard, &data);
#endif
  return result;
}

#ifdef WITH_C_RUNTIME
int main(void) { return Run(); }
#else
void WINAPI ProgramStart(void) { ExitProcess((UINT)Run()); }
#endif
