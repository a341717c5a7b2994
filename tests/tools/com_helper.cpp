// A library that com_dependent imports, put beside it: a server whose own folder holds what it
// needs loads only where that folder is searched.
#include <windows.h>

extern "C" __declspec(dllexport) int __stdcall HelperValue() { return 7; }
