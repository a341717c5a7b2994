#!/usr/bin/env bash
# Runs the uninstaller on a sample installation: builds, lays out the sample installation's
# files and registry keys in a Wine prefix of its own (build/sample/wineprefix), packs
# sample/installation.json (with its window) onto a copy of the uninstaller inside it, shows
# the packed block, and runs the copy with one of its files held open.
#
#   (no option)  on a display: an interactive run for you to click through; without one: the
#                same run on a virtual display, pressed through by a robot that writes PNG
#                screenshots of the finished window and the Details dialog
#   --robot      the robot's run even where a display is available
#   --silent     a run with /SILENT
# Either way it ends by printing what was removed and what stayed, and the run's log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mode=${1:-}

if [ -z "${VELMAR_UNDER_XVFB:-}" ]; then
  bash scripts/setup.sh
  bash scripts/build.sh
  if [ "$mode" = "--robot" ] || { [ "$mode" != "--silent" ] && [ -z "${DISPLAY:-}" ]; }; then
    # No display to show the window on: a virtual one, and the robot presses through.
    exec env VELMAR_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
      bash "$0" --robot
  fi
fi

BUILD_DIR="$root/build/sample"
source scripts/wine-env.sh
trap wine_prefix_stop EXIT
wine_prefix_start
if [ "$mode" = "--robot" ]; then
  # No window manager on the virtual display: unmanaged windows close at once.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
fi

app="$WINEPREFIX/drive_c/Program Files/Velmar Sample"
common="$WINEPREFIX/drive_c/Program Files/Common Files/Velmar"
mkdir -p "$app/data" "$app/backup" "$common"
echo "sample program" > "$app/sample.exe"
echo "read me" > "$app/readme.txt"
echo "a library that a running program holds open" > "$app/velsample-helper.dll"
echo "[sample]" > "$app/data/settings.ini"
echo "the user's own notes" > "$app/data/notes.txt"   # not the installation's: it stays
printf '@echo Pre-uninstall check passed.\r\n@exit /b 0\r\n' > "$app/CHECK.BAT"
echo "shared by two applications" > "$common/velcommon.dll"
echo "shared by this one only" > "$common/velsample.dll"
# Two backups of files that the installation replaced. velhelp.dll is still as the installation
# left it: its time is the one that installation.json records, so Yes puts the original back.
# velspell.dll was written again by another program since: it stays, and its copy goes.
echo "the version this installation put in" > "$common/velhelp.dll"
touch -d '2024-01-31 12:00:00 UTC' "$common/velhelp.dll"
echo "the version it replaced" > "$app/backup/velhelp.dll"
echo "a version that another program put in after the installation" > "$common/velspell.dll"
echo "the version the installation replaced" > "$app/backup/velspell.dll"
# The registry entries that sample/installation.json records, under three roots.
reg_add() { wine reg add "$@" /f </dev/null >/dev/null 2>&1; }
reg_add 'HKCR\.vsample' /ve /d 'VelmarSample.Document'
reg_add 'HKCR\VelmarSample.Document\shell\open\command' /ve \
  /d '"C:\Program Files\Velmar Sample\sample.exe" "%1"'
reg_add 'HKCU\Software\Velmar Sample' /v InstallDir /d 'C:\Program Files\Velmar Sample'
reg_add 'HKCU\Software\Velmar Sample\Settings' /v Window /d '0 0 640 480'
reg_add 'HKLM\Software\Velmar Sample' /v Version /d '1.0'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmar Sample'
reg_add "$uninstall_key" /v DisplayName /d 'Velmar Sample'
reg_add "$uninstall_key" /v UninstallString /d 'C:\Program Files\Velmar Sample\uninstall.exe'
# The shared files' reference counts: velcommon.dll is counted by another application too.
shared_dlls='HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs'
reg_add "$shared_dlls" /v 'C:\Program Files\Common Files\Velmar\velcommon.dll' /t REG_DWORD /d 2
reg_add "$shared_dlls" /v 'C:\Program Files\Common Files\Velmar\velsample.dll' /t REG_DWORD /d 1
sample_keys=('HKCR\.vsample' 'HKCR\VelmarSample.Document' 'HKCU\Software\Velmar Sample'
  'HKLM\Software\Velmar Sample' "$uninstall_key")
show_keys() {
  echo "== the sample's registry keys $1:"
  for key in "${sample_keys[@]}"; do
    if wine reg query "$key" </dev/null >/dev/null 2>&1; then state="there"; else state="gone"; fi
    echo "  $key: $state"
  done
}
show_keys "before the run"

copy="$app/uninstall.exe"
build/native/velmar-pack pack --strict sample/installation.json \
  build/win/uninstaller/VelmarUninstaller.exe "$copy"
echo "== the block packed onto $copy"
build/native/velmar-pack dump "$copy"

log='C:\velmar-sample.log'
options="/LOG=$log"
[ "$mode" = "--silent" ] && options="/SILENT $options"
# A program of the application still runs and holds one of its files open: the file stays,
# Details lists it, and the run offers a restart.
wine build/win/tests/tools/file_holder.exe 'C:\Program Files\Velmar Sample\velsample-helper.dll' \
  120000 </dev/null >/dev/null 2>&1 &
holder=$!
for _ in $(seq 100); do [ -e "$app/velsample-helper.dll.held" ] && break; sleep 0.1; done
rm -f "$app/velsample-helper.dll.held"
echo "== running: uninstall.exe $options"
finished_png="$BUILD_DIR/finished-window.png"
details_png="$BUILD_DIR/details-dialog.png"
rm -f "$finished_png" "$details_png"
set +e
if [ "$mode" = "--robot" ]; then
  wine "C:\\Program Files\\Velmar Sample\\uninstall.exe" $options </dev/null &
  run=$!
  wine build/win/sample/tools/sample_robot.exe "Velmar Sample Uninstall" \
    "$(winepath -w "$finished_png")" "$(winepath -w "$details_png")" </dev/null
  wait $run
  code=$?
else
  wine "C:\\Program Files\\Velmar Sample\\uninstall.exe" $options </dev/null
  code=$?
fi
kill $holder 2>/dev/null
wait $holder 2>/dev/null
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
report 'C:\Program Files\Velmar Sample\velsample-helper.dll' "held open by a running program: deleted at the next restart"
report 'C:\Program Files\Velmar Sample\data\notes.txt' "not the installation's"
report 'C:\Program Files\Velmar Sample\data' "still holds notes.txt"
report 'C:\Program Files\Velmar Sample\backup' "folder of the backup copy"
report 'C:\Program Files\Velmar Sample' "still holds the data folder and the held file"
report 'C:\Program Files\Velmar Sample\uninstall.exe' "the uninstaller itself"
echo "== shared files"
report 'C:\Program Files\Common Files\Velmar\velcommon.dll' "another application counts it"
report 'C:\Program Files\Common Files\Velmar\velsample.dll' "counted by this one only"
wine reg query "$shared_dlls" </dev/null 2>/dev/null | tr -d '\r' | grep -i velmar \
  | sed 's/^ */   count left: /' || echo "   no counts left"
echo "== backups"
for name in velhelp.dll velspell.dll; do
  report "C:\\Program Files\\Velmar Sample\\backup\\$name" "backup copy"
  echo "   C:\\Program Files\\Common Files\\Velmar\\$name holds: $(cat "$common/$name")"
done
echo "== deletions at the next restart of Windows"
pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
  /v PendingFileRenameOperations </dev/null 2>/dev/null | tr -d '\r' \
  | sed -n 's/.*REG_MULTI_SZ *//p' | sed 's/\\0/\n/g' | sed -n 's/^\\??\\//p')
if [ -n "$pending" ]; then sed 's/^/   /' <<<"$pending"; else echo "   none"; fi
show_keys "after the run"
echo "== the run's log, $log (in the prefix: $WINEPREFIX/drive_c/velmar-sample.log)"
sed 's/\r$//; s/^/   /' "$WINEPREFIX/drive_c/velmar-sample.log" 2>/dev/null || echo "   no log was written"
if [ -e "$finished_png" ]; then
  echo "== screenshots: $finished_png"
  [ -e "$details_png" ] && echo "                $details_png"
fi
