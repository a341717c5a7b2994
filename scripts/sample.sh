#!/usr/bin/env bash
# Runs the uninstaller on a sample installation: builds, lays out the sample installation's
# files and registry key in a Wine prefix of its own (build/sample/wineprefix), packs
# sample/installation.json onto a copy of the uninstaller inside it, shows the packed block,
# and runs the copy. Pass --interactive to answer its questions yourself (needs a display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
bash scripts/build.sh

BUILD_DIR="$root/build/sample"
source scripts/wine-env.sh
trap wine_prefix_stop EXIT
wine_prefix_start

app="$WINEPREFIX/drive_c/Program Files/Velmar Sample"
common="$WINEPREFIX/drive_c/Program Files/Common Files/Velmar"
mkdir -p "$app/data" "$app/backup" "$common"
echo "sample program" > "$app/sample.exe"
echo "read me" > "$app/readme.txt"
echo "[sample]" > "$app/data/settings.ini"
echo "the user's own notes" > "$app/data/notes.txt"   # not the installation's: it stays
printf '@echo Pre-uninstall check passed.\r\n@exit /b 0\r\n' > "$app/CHECK.BAT"
echo "shared by two applications" > "$common/velcommon.dll"
echo "shared by this one only" > "$common/velsample.dll"
echo "the version this installation put in" > "$common/velhelp.dll"
echo "the version it replaced" > "$app/backup/velhelp.dll"
wine reg add 'HKCU\Software\Velmar Sample' /v InstallDir /d 'C:\Program Files\Velmar Sample' /f \
  </dev/null >/dev/null 2>&1
shared_dlls='HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs'
wine reg add "$shared_dlls" /v 'C:\Program Files\Common Files\Velmar\velcommon.dll' /t REG_DWORD \
  /d 2 /f </dev/null >/dev/null 2>&1
wine reg add "$shared_dlls" /v 'C:\Program Files\Common Files\Velmar\velsample.dll' /t REG_DWORD \
  /d 1 /f </dev/null >/dev/null 2>&1

copy="$app/uninstall.exe"
build/native/velmar-pack pack sample/installation.json \
  build/win/uninstaller/VelmarUninstaller.exe "$copy"
echo "== the block packed onto $copy"
build/native/velmar-pack dump "$copy"

options="/SILENT"
if [ "${1:-}" = "--interactive" ]; then options=""; fi
echo "== running: uninstall.exe $options"
set +e
wine "C:\\Program Files\\Velmar Sample\\uninstall.exe" $options </dev/null
code=$?
set -e
echo "== exit code $code (1: the run went through; 0: it ended early)"

# What the run removed and what stayed, path by path.
c_drive="$WINEPREFIX/drive_c"
report() {
  local path=$1 why=$2
  if [ -e "$c_drive/$(printf '%s' "${path#C:\\}" | tr '\\' /)" ]; then
    echo "   stayed:  $path  ($why)"
  else
    echo "   removed: $path"
  fi
}
echo "== files and folders"
for f in sample.exe readme.txt CHECK.BAT data/settings.ini; do
  report "C:\\Program Files\\Velmar Sample\\${f//\//\\}" "installed file"
done
report 'C:\Program Files\Velmar Sample\data\notes.txt' "not the installation's"
report 'C:\Program Files\Velmar Sample\data' "still holds notes.txt"
report 'C:\Program Files\Velmar Sample\backup' "folder of the backup copy"
report 'C:\Program Files\Velmar Sample' "still holds the data folder"
report 'C:\Program Files\Velmar Sample\uninstall.exe' "the uninstaller itself"
echo "== shared files"
report 'C:\Program Files\Common Files\Velmar\velcommon.dll' "another application counts it"
report 'C:\Program Files\Common Files\Velmar\velsample.dll' "counted by this one only"
wine reg query "$shared_dlls" </dev/null 2>/dev/null | tr -d '\r' | grep -i velmar \
  | sed 's/^ */   count left: /' || echo "   no counts left"
echo "== backups"
report 'C:\Program Files\Velmar Sample\backup\velhelp.dll' "backup copy"
echo "   C:\Program Files\Common Files\Velmar\velhelp.dll holds: $(cat "$common/velhelp.dll")"
echo "== deletions at the next restart of Windows"
wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
  /v PendingFileRenameOperations </dev/null 2>/dev/null | tr -d '\r' | grep -o 'C:[^\]*\\[^ ]*' \
  | sed 's/\\0.*//; s/^/   /' || echo "   none"
echo "== registry"
if wine reg query 'HKCU\Software\Velmar Sample' </dev/null >/dev/null 2>&1; then
  echo "   stayed:  HKCU\Software\Velmar Sample"
else
  echo "   removed: HKCU\Software\Velmar Sample"
fi
