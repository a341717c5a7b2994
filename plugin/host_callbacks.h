// HostCallbacks: the installer host's table of functions, as the host lays it out.
//
// A plain array of 32-bit function pointers that the host owns and keeps alive while the
// plug-in may be called. It is not an object: no table or object pointer goes to any slot.
// Every slot uses the Windows API calling convention. The plug-in calls slots 1, 10 and 12 and
// never touches the others, so the table has at least 13 slots; the rest belong to the host.
#pragma once

#include <windows.h>

#include <stddef.h>

// Reports a key that was just created or opened, before any value is written to it.
// root is a registry root handle value (always HKEY_CLASSES_ROOT here). Result ignored.
typedef DWORD(WINAPI* RecordRegistryKeyFunction)(DWORD root, const char* subKey);
// The value of an installer variable, name with its angle brackets ("<IsAdmin>"). The text is
// the host's and readable only until the next call: copy it at once, never free it. May be null.
typedef const char*(WINAPI* GetVariableFunction)(const char* name);
// Sets an installer variable. The host copies both texts during the call. Result ignored.
typedef DWORD(WINAPI* SetVariableFunction)(const char* name, const char* value);

// A slot that the plug-in never calls.
typedef void(WINAPI* HostSlot)();

struct HostCallbacks {
  HostSlot slot0;
  RecordRegistryKeyFunction RecordRegistryKey;  // slot 1
  HostSlot slots2To9[8];
  GetVariableFunction GetVariable;  // slot 10
  HostSlot slot11;
  SetVariableFunction SetVariable;  // slot 12
};

static_assert(sizeof(void*) == 4, "the host's table holds 32-bit pointers");
static_assert(offsetof(HostCallbacks, RecordRegistryKey) == 1 * 4, "slot 1");
static_assert(offsetof(HostCallbacks, GetVariable) == 10 * 4, "slot 10");
static_assert(offsetof(HostCallbacks, SetVariable) == 12 * 4, "slot 12");
static_assert(sizeof(HostCallbacks) == 13 * 4, "the plug-in reads no slot past 12");
