// The shipped binaries' memory and string routines under other names, so that a test program
// can call them beside the C run-time's own.
#define RUNTIME_NAME(name) Own_##name
#include "foundation/runtime_routines.cpp"
