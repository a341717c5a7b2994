/*
 * Signs a program with the host's Linux tools from a Windows process under Wine. The bytes and a
 * shell script go into the work folder, /bin/sh runs the script there, and the outcome comes back
 * through files: status tells whether signing succeeded, sign.log holds what the tools printed,
 * and signed.exe is the signed copy.
 */
#include "host_signing.h"

#include <windows.h>

#include <string>

#include "support/scratch_dir.h"
#include "support/waiting.h"

namespace {

// The Linux path of a Windows path, as Wine maps it; empty when Wine gives none.
std::string UnixPath(const std::string& windowsPath) {
  typedef char*(CDECL * ToUnix)(const WCHAR*);
  // Looked up at run time because only Wine's kernel32 exports this function; on Windows the
  // pointer is null and the result is empty.
  const ToUnix toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  WCHAR wide[MAX_PATH];
  if (!toUnix || !MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH)) {
    return "";
  }
  char* unixPath = toUnix(wide);
  if (!unixPath) return "";
  const std::string path = unixPath;
  // Wine allocates the returned path on the process heap, so it is freed there, once the string
  // holds its own copy.
  HeapFree(GetProcessHeap(), 0, unixPath);
  return path;
}

// Writes its status last, by a rename, so that its appearance says the steps before are done:
// Wine gives no exit code of a Linux program it starts.
const char kScript[] =
    "PATH=/usr/bin:/bin\n"
    "cd \"$(dirname \"$0\")\" || exit 1\n"
    "{ openssl req -x509 -newkey rsa:2048 -nodes -keyout k.pem -out c.pem -days 2 -subj /CN=test"
    " && osslsigncode sign -certs c.pem -key k.pem -h sha256 -in copy.exe -out signed.exe; }"
    " >sign.log 2>&1\n"
    "status=$?\n"
    "osslsigncode verify -CAfile c.pem signed.exe >>sign.log 2>&1\n"
    "echo $status >status.tmp && mv status.tmp status\n";

}  // namespace

bool SignOnTheHost(const std::string& workFolder, const std::string& bytes,
                   std::string& signedBytes, std::string& report) {
  report.clear();
  signedBytes.clear();
  const std::string script = UnixPath(workFolder + "sign.sh");
  if (script.empty() || !WriteWholeFile(workFolder + "copy.exe", bytes) ||
      !WriteWholeFile(workFolder + "sign.sh", kScript)) {
    report = "the work folder cannot be written or has no Linux path";
    return false;
  }
  std::string commandLine = "/bin/sh \"" + script + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    report = "/bin/sh does not start";
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  WaitUntil([&] { return PathExists(workFolder + "status"); }, 60000, 100);
  report = ReadWholeFile(workFolder + "sign.log");
  // The status covers making the certificate and signing; a failed verification shows only in the
  // report.
  if (ReadWholeFile(workFolder + "status") != "0\n") return false;
  signedBytes = ReadWholeFile(workFolder + "signed.exe");
  return !signedBytes.empty();
}
