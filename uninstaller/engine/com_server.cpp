#include "com_server.h"

#include <windows.h>
#include <oleauto.h>

#include <string.h>

#include "engine/message_loop.h"
#include "engine/program_runner.h"
#include "engine/run_log.h"
#include "foundation/byte_string.h"
#include "foundation/file_utils.h"
#include "foundation/handle_owners.h"

namespace {

const DWORD kPathBufferSize = 260;
// Key, mouse-move, mouse-button, posted, timer, paint, sent and hot-key input.
const DWORD kWakeMask = 0xFF;

// The COM libraries are loaded only for a run that has a COM server to unregister, from the
// system directory, and the type-library calls are looked up by name because early systems
// lack some of them.
FARPROC Function(const char* library, const char* name) {
  HMODULE module = LoadSystemLibrary(library);
  return module ? GetProcAddress(module, name) : nullptr;
}

template <typename FunctionType>
FunctionType Lookup(const char* library, const char* name) {
  return reinterpret_cast<FunctionType>(reinterpret_cast<void*>(Function(library, name)));
}

bool EndsWithExtension(const ByteString& path, int32_t dot, const char* extension) {
  const uint32_t length = path.Length() - static_cast<uint32_t>(dot);
  return length == static_cast<uint32_t>(strlen(extension)) &&
         path.FindText(extension, static_cast<uint32_t>(dot), false) == dot;
}

bool UnregisterTypeLibrary(const char* path) {
  WCHAR widePath[kPathBufferSize];
  // A path that does not fit is left alone rather than cut to another file's name.
  if (!MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, kPathBufferSize)) return false;

  typedef HRESULT(WINAPI * CoInitializeFunction)(LPVOID);
  typedef void(WINAPI * CoUninitializeFunction)();
  typedef HRESULT(WINAPI * LoadTypeLibFunction)(LPCOLESTR, ITypeLib**);
  typedef HRESULT(WINAPI * UnRegisterTypeLibFunction)(REFGUID, WORD, WORD, LCID, SYSKIND);
  const CoInitializeFunction coInitialize =
      Lookup<CoInitializeFunction>("OLE32.DLL", "CoInitialize");
  const CoUninitializeFunction coUninitialize =
      Lookup<CoUninitializeFunction>("OLE32.DLL", "CoUninitialize");
  const LoadTypeLibFunction loadTypeLib =
      Lookup<LoadTypeLibFunction>("OLEAUT32.DLL", "LoadTypeLib");
  const UnRegisterTypeLibFunction unRegisterTypeLib =
      Lookup<UnRegisterTypeLibFunction>("OLEAUT32.DLL", "UnRegisterTypeLib");
  if (!coInitialize || !coUninitialize || !loadTypeLib) return false;

  SetErrorMode(SEM_FAILCRITICALERRORS);
  coInitialize(nullptr);
  bool unregistered = false;
  ITypeLib* library = nullptr;
  if (SUCCEEDED(loadTypeLib(widePath, &library)) && library) {
    TLIBATTR* attributes = nullptr;
    if (SUCCEEDED(library->GetLibAttr(&attributes)) && attributes) {
      if (unRegisterTypeLib) {
        unRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                          attributes->lcid, attributes->syskind);
        unregistered = true;
      }
      library->ReleaseTLibAttr(attributes);
    }
    library->Release();
  }
  coUninitialize();
  SetErrorMode(0);
  return unregistered;
}

// Waits until the server program has ended, at most ServerProgramWait milliseconds, keeping
// the window's messages flowing meanwhile; true when it ended. Its file cannot be deleted while
// it runs.
bool WaitForServerProgram(HANDLE process) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD waited = GetTickCount() - start;
    if (waited >= ServerProgramWait) return false;
    const DWORD woken =
        MsgWaitForMultipleObjects(1, &process, FALSE, ServerProgramWait - waited, kWakeMask);
    // Ended, or out of time; a wait that failed tells nothing of the program, which may run on.
    if (woken != WAIT_OBJECT_0 + 1) return woken == WAIT_OBJECT_0;
    PumpMessages();
  }
}

// True when the program was started with "/unregserver" and ended within the wait.
bool RunServerProgram(const ByteString& path) {
  ByteString commandLine("\"");
  commandLine.Append(path);
  commandLine.Append("\" /unregserver");
  // The command line must fit the system's 260-character buffer; a longer one is not run.
  if (commandLine.Length() >= kPathBufferSize) return false;
  const HandleOwner server(StartProgram(commandLine.CStr(), 0));
  if (!server.IsOpen()) return false;
  const bool ended = WaitForServerProgram(server.Get());
  Sleep(50);
  // A program that runs on may still be unregistering, or hang: nobody knows its outcome.
  if (!ended) LogItem("COM server did not end in time", path);
  return ended;
}

// Loads the server library, calls its DllUnregisterServer and frees it again.
bool CallUnregisterServer(const char* path) {
  SetErrorMode(SEM_FAILCRITICALERRORS);
  // The search for libraries is limited to the system directory from the start on: the
  // server's own folder is searched too for what it imports, where the system knows the
  // flags (LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS); a system that
  // does not refuses them, and its plain load searches that folder anyway.
  HMODULE loaded = LoadLibraryExA(path, nullptr, 0x1100);
  if (!loaded) loaded = LoadLibraryA(path);
  const LibraryOwner library(loaded);
  SetErrorMode(0);
  if (!library.IsOpen()) return false;
  typedef HRESULT(STDAPICALLTYPE * UnregisterFunction)();
  const UnregisterFunction unregister = reinterpret_cast<UnregisterFunction>(
      reinterpret_cast<void*>(GetProcAddress(library.Get(), "DllUnregisterServer")));
  if (!unregister) return false;
  unregister();
  return true;
}

bool UnregisterLibrary(const char* path) {
  typedef HRESULT(WINAPI * OleInitializeFunction)(LPVOID);
  typedef void(WINAPI * OleUninitializeFunction)();
  const OleInitializeFunction oleInitialize =
      Lookup<OleInitializeFunction>("OLE32.DLL", "OleInitialize");
  const OleUninitializeFunction oleUninitialize =
      Lookup<OleUninitializeFunction>("OLE32.DLL", "OleUninitialize");
  if (oleInitialize) oleInitialize(nullptr);
  // The library is freed before OLE is uninitialised.
  const bool unregistered = CallUnregisterServer(path);
  if (oleUninitialize) oleUninitialize();
  return unregistered;
}

}  // namespace

unsigned long ServerProgramWait = 10000;

ComServerKind ComServerKindOf(const ByteString& path) {
  const int32_t dot = path.FindLastByte('.');
  if (dot < 0) return NoComServer;
  if (EndsWithExtension(path, dot, ".tlb")) return ComTypeLibrary;
  if (EndsWithExtension(path, dot, ".exe")) return ComServerProgram;
  return ComServerLibrary;
}

bool WINAPI UnregisterComServer(const char* path) {
  char savedDirectory[kPathBufferSize];
  const DWORD savedLength = GetCurrentDirectoryA(kPathBufferSize, savedDirectory);
  const bool saved = savedLength != 0 && savedLength < kPathBufferSize;

  ByteString server(path);
  const int32_t backslash = server.FindLastByte('\\');
  ByteString folder(server);
  if (backslash >= 0) folder.SetLength(static_cast<uint32_t>(backslash));
  SetCurrentDirectoryA(folder.CStr());

  bool unregistered = false;
  switch (ComServerKindOf(server)) {
    case ComTypeLibrary:
      unregistered = UnregisterTypeLibrary(path);
      break;
    case ComServerProgram:
      unregistered = RunServerProgram(server);
      break;
    case ComServerLibrary:
      // When the last "." lies in a folder's name, the system would load "<name>.dll" for the
      // file name without an extension; a final "." makes it load this very file.
      if (server.FindLastByte('.') < backslash) server.AppendByte('.');
      unregistered = UnregisterLibrary(server.CStr());
      break;
    case NoComServer:
      break;
  }
  if (saved) SetCurrentDirectoryA(savedDirectory);
  return unregistered;
}
