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
mkdir -p "$app/data"
echo "sample program" > "$app/sample.exe"
echo "read me" > "$app/readme.txt"
echo "[sample]" > "$app/data/settings.ini"
printf '@echo Pre-uninstall check passed.\r\n@exit /b 0\r\n' > "$app/CHECK.BAT"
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
echo "   (only the registry removal is built yet, so every file is still there)"
echo "== left in C:\\Program Files\\Velmar Sample:"
(cd "$app" && find . | sort)
show_keys "after the run"
