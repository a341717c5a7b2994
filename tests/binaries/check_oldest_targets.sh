#!/usr/bin/env bash
# Checks that Windows binaries load and run on the oldest systems they ship to (Windows 95 on a
# 486): system version 4.0 in the header, imports only from DLLs that every such system has and
# no function that Windows 95 lacks, and no instruction newer than the 486 in the code section.
# An object file (.o) is checked for its instructions alone: the packed uninstaller's start
# routine is one, and the packed file's code is that of the file as linked.
# Usage: check_oldest_targets.sh OBJDUMP FILE...  Prints one line per problem; exit 1 if any.
set -u
here=$(cd "$(dirname "$0")" && pwd)
objdump=$1
shift

allowed_dlls="KERNEL32.DLL USER32.DLL GDI32.DLL ADVAPI32.DLL SHELL32.DLL COMCTL32.DLL OLEAUT32.DLL"

# Functions that later systems added. A binary that needs one looks it up at run time.
later_functions="GetFileAttributesExA GetFileAttributesExW SetFilePointerEx GetFileSizeEx
IsDebuggerPresent InterlockedCompareExchange GetLongPathNameA GetLongPathNameW TrackMouseEvent
InitCommonControlsEx GetDiskFreeSpaceExA CopyFileExA MoveFileWithProgressA CreateHardLinkA
GetSystemWindowsDirectoryA GetModuleHandleExA SetDllDirectoryA InitializeCriticalSectionAndSpinCount
SwitchToThread SignalObjectAndWait VerifyVersionInfoA GlobalMemoryStatusEx GetTickCount64
AddVectoredExceptionHandler GetNativeSystemInfo IsWow64Process GetProcessId AttachConsole
RegDeleteKeyExA RegGetValueA SHGetFolderPathA SHGetSpecialFolderPathA GetAncestor
GetGUIThreadInfo AllowSetForegroundWindow LockSetForegroundWindow SetLayeredWindowAttributes
AnimateWindow GetComboBoxInfo GetListBoxInfo TransparentBlt AlphaBlend GradientFill"

# Instructions of the Pentium and later: conditional moves, the newer floating-point compares,
# the time-stamp counter, fast system calls, 8-byte compare-exchange, and MMX or SSE registers.
later_instructions='\b(cmov[a-z]*|fcmov[a-z]*|fcomip?|fucomip?|rdtsc|rdpmc|sysenter|sysexit|cmpxchg8b)\b|%x?mm[0-9]'

status=0
problem() { echo "$1: $2"; status=1; }

# The header's system version and the imports of an executable or DLL.
check_headers() {
  local file=$1 name=$2 headers imports major minor dll upper imported function
  if ! headers=$("$objdump" -p "$file" 2>&1); then
    problem "$name" "cannot be read: $headers"
    return
  fi
  major=$(awk '$1 == "MajorSubsystemVersion" {print $2}' <<<"$headers")
  minor=$(awk '$1 == "MinorSubsystemVersion" {print $2}' <<<"$headers")
  [ "$major.$minor" = "4.0" ] || problem "$name" "subsystem version $major.$minor, not 4.0"

  # The imports as the loader reads them (list_imports.py): "LIBRARY FUNCTION" lines.
  if ! imports=$(python3 "$here/list_imports.py" "$file" 2>&1); then
    problem "$name" "imports cannot be read: $imports"
    return
  fi
  while read -r dll; do
    upper=$(tr '[:lower:]' '[:upper:]' <<<"$dll")
    grep -qw -- "$upper" <<<"$allowed_dlls" || problem "$name" "imports from $dll"
  done < <(awk '{print $1}' <<<"$imports" | sort -u)

  imported=$(awk '{print $2}' <<<"$imports")
  for function in $later_functions; do
    grep -qx -- "$function" <<<"$imported" && problem "$name" "imports $function, which Windows 95 lacks"
  done
}

for file in "$@"; do
  name=$(basename "$file")
  [[ "$file" == *.o ]] || check_headers "$file" "$name"

  found=$("$objdump" -d -j .text --no-show-raw-insn "$file" | grep -E "$later_instructions" | head -n 5)
  if [ -n "$found" ]; then
    count=$("$objdump" -d -j .text --no-show-raw-insn "$file" | grep -cE "$later_instructions")
    problem "$name" "$count instructions newer than the 486, first:"
    sed 's/^/    /' <<<"$found"
  fi
done

[ $status -eq 0 ] && echo "all binaries fit the oldest targets: $*"
exit $status
