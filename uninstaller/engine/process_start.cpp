// Where the process starts and ends. The executable links no C run-time, so this does the
// little of its start-up work that the uninstaller needs: run the constructors of the
// process-wide objects, call WinMain and end the process with WinMain's result. WinMain reads
// the whole command line itself, so it is given no arguments; the uninstaller's window takes
// its place and state from its template, so WinMain is given the default show state, not the
// one the starting program asked for.
#include <windows.h>

// The linker collects the constructor of every file with process-wide objects into this list:
// a -1 first, then the constructors, then a null.
extern "C" void (*__CTOR_LIST__[])();

namespace {

void RunConstructors() {
  int count = 0;
  while (__CTOR_LIST__[count + 1]) ++count;
  // Constructors run last to first, as the linker placed them in reverse.
  for (int i = count; i >= 1; --i) __CTOR_LIST__[i]();
}

}  // namespace

// The compiler registers each process-wide object's destructor here as its constructor runs.
// None is kept: those objects hold only memory and handles, which the system releases with the
// process, and the run's log is closed before WinMain returns.
extern "C" int atexit(void (*)()) { return 0; }

// Called when a pure virtual function is called through an object under construction or
// destruction: a fault of the program, which cannot go on.
extern "C" void __cxa_pure_virtual() { ExitProcess(3); }

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int show);

extern "C" void WINAPI UninstallerStart() {
  RunConstructors();
  const int result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
  ExitProcess(static_cast<UINT>(result));
}
