#!/usr/bin/env bash
# The packer installed into a scratch prefix, as an author installs it.
#
#   install_test.sh native BUILD RUNTIME_BUILD AUTHOR_PROJECT
#       the native build: the tool, its schema, manual page, bash completion and package config,
#       with the run-time files of the Windows build RUNTIME_BUILD; then an author's CMake
#       project that finds the package and packs with velmar_pack(). Without a RUNTIME_BUILD
#       ("") the run-time files are not there, nor can the project pack: exit 77 (skipped).
#   install_test.sh windows BUILD OBJDUMP
#       the Windows build: the stripped velmar-pack.exe with the run-time files, the schema and
#       the package config, run under Wine, its copy written to standard output byte for byte.
set -euo pipefail
mode=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "install_test: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log"
  fail "cmake --install $build failed"
}

# What is installed, exactly: nothing missing, nothing else (no schema in bin/).
runtime_files="share/velmar/VelmarUninstaller.exe
share/velmar/VelmarUninstaller.packed.exe
share/velmar/krxInstallHelper.dll"
package_files="lib/cmake/Velmar/VelmarConfig.cmake
lib/cmake/Velmar/VelmarConfigVersion.cmake
lib/cmake/Velmar/VelmarPack.cmake"
if [ "$mode" = native ]; then
  runtime=$3
  expected="bin/velmar-pack
$package_files
share/bash-completion/completions/velmar-pack
share/man/man1/velmar-pack.1
share/velmar/description.schema.json"
  [ -z "$runtime" ] || expected="$expected
$runtime_files"
else
  runtime=$build
  expected="bin/velmar-pack.exe
$package_files
$runtime_files
share/velmar/description.schema.json"
fi
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
expected=$(LC_ALL=C sort <<<"$expected")
[ "$installed" = "$expected" ] || fail "installed files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$installed") || true)"

if [ -n "$runtime" ]; then
  cmp "$prefix/share/velmar/VelmarUninstaller.exe" "$runtime/uninstaller/VelmarUninstaller.exe"
  cmp "$prefix/share/velmar/VelmarUninstaller.packed.exe" \
      "$runtime/uninstaller/VelmarUninstaller.packed.exe"
  cmp "$prefix/share/velmar/krxInstallHelper.dll" "$runtime/plugin/krxInstallHelper.dll"
fi

if [ "$mode" = windows ]; then
  tool=$prefix/bin/velmar-pack.exe
  if "$3" -h "$tool" | grep -q '\.debug'; then
    fail "velmar-pack.exe keeps its debug sections"
  fi
  version=$(wine "$tool" --version </dev/null | tr -d '\r')
  [[ $version == "velmar-pack "* ]] || fail "--version printed: $version"

  # A copy on standard output: Windows opens it as text, which would turn every LF byte of
  # the stub into CR LF.
  stub=$prefix/share/velmar/VelmarUninstaller.exe
  printf '{"application": "A", "files": ["C:\\\\A\\\\a.txt"]}' >"$work/d.json"
  description=$(winepath -w "$work/d.json")
  wine "$tool" pack "$description" "$(winepath -w "$stub")" "$(winepath -w "$work/file.exe")" \
    </dev/null || fail "pack to a file failed"
  wine "$tool" pack "$description" "$(winepath -w "$stub")" - </dev/null >"$work/stdout.exe" ||
    fail "pack to standard output failed"
  cmp "$work/file.exe" "$work/stdout.exe" || fail "the copy on standard output differs"
  wine "$tool" pack - "$(winepath -w "$stub")" "$(winepath -w "$work/stdin.exe")" \
    <"$work/d.json" || fail "pack from standard input failed"
  cmp "$work/file.exe" "$work/stdin.exe" || fail "the copy of a description on standard input differs"
  wine "$tool" dump - <"$work/file.exe" | tr -d '\r' | grep -qx 'application name: "A"' ||
    fail "dump of a copy on standard input"
  exit 0
fi

tool=$prefix/bin/velmar-pack
grep -q '^\.TH VELMAR-PACK "1"' "$prefix/share/man/man1/velmar-pack.1" || fail "no manual page"
grep -q 'code\\-page' "$prefix/share/man/man1/velmar-pack.1" ||
  fail "the manual page lacks describe's options"

# The completion, as bash asks it for the words typed so far.
completions() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _velmar_pack
           printf "%s\n" "${COMPREPLY[@]}"' _ "$prefix/share/bash-completion/completions/velmar-pack" "$@"
}
[ "$(completions velmar-pack des)" = describe ] || fail "completion of a command"
[ "$(completions velmar-pack dump --j)" = --json ] || fail "completion of dump's option"
[ "$(completions velmar-pack -q describe --shared-)" = --shared-com ] ||
  fail "completion of describe's option after -q"
completions velmar-pack describe --code-page 125 | grep -qx 1251 || fail "completion of a code page"

[ -n "$runtime" ] || exit 77

# The author's project, built twice: the described copy follows the staged folder.
project=$4
cp -r "$project" "$work/project"
cmake -S "$work/project" -B "$work/author" -DCMAKE_PREFIX_PATH="$prefix" >"$work/author.log" 2>&1 ||
  { cat "$work/author.log"; fail "the author's project does not configure"; }
cmake --build "$work/author" >"$work/author.log" 2>&1 ||
  { cat "$work/author.log"; fail "the author's project does not build"; }
copy=$work/author/uninstall.exe
stub=$prefix/share/velmar/VelmarUninstaller.exe
cmp -n "$(stat -c %s "$stub")" "$stub" "$copy" || fail "the copy is not made of the installed stub"
"$tool" dump "$copy" >"$work/dump.txt"
for line in 'application name: "Example App"' '  "C:\\Program Files\\Example App\\app.txt"' \
            '  "C:\\Program Files\\Example App"' \
            '        key "App": withSubtree (flags 5): removed with everything below it' \
            '    0: "%s Uninstall"'; do
  grep -qxF "$line" "$work/dump.txt" || fail "the described copy lacks: $line"
done
packed=$prefix/share/velmar/VelmarUninstaller.packed.exe
cmp -n "$(stat -c %s "$packed")" "$packed" "$work/author/packed/uninstall.exe" ||
  fail "PACKED does not pack onto the packed uninstaller"
"$tool" dump "$work/author/packed/uninstall.exe" | grep -qxF 'application name: "Example Tool"' ||
  fail "the description's copy"

echo 'added later' >"$work/project/stage/later.txt"
cmake --build "$work/author" >"$work/author.log" 2>&1 || { cat "$work/author.log"; fail "rebuild"; }
"$tool" dump "$copy" | grep -qxF '  "C:\\Program Files\\Example App\\later.txt"' ||
  fail "a file staged later is not in the rebuilt copy"

if cmake --build "$work/author" --target refused >"$work/author.log" 2>&1; then
  fail "STRICT lets a warning through"
fi
grep -q 'warning\[relative-path\]: /files/0' "$work/author.log" || fail "the refused build does not say why"
[ ! -e "$work/author/refused.exe" ] || fail "a refused copy is written"
echo "install_test: $mode installation and the author's project as expected"
