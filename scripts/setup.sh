#!/usr/bin/env bash
# Installs what the build and the tests need: 32-bit Wine, the i686 mingw-w64 cross compilers,
# cmake, Xvfb, GoogleTest sources, the JSON header used by the packer, the IDL compiler that
# makes the type library of the COM tests, and clang with its fuzzing and sanitizer run-times
# for the packer's fuzz target; and the Russian and Japanese UTF-8 locales, in which the fault
# tests run programs with the code pages 1251 and 932; the JSON Schema validator that checks
# descriptions against the packer's schema, and Wine's own fonts (the caption buttons' font);
# and Python, which lays out the shipped executable after its link and prints the sections of
# the shipped files; osslsigncode and OpenSSL, with which the tests sign copies under a
# certificate made for the run; and help2man, which makes the packer's manual page from its
# help.
# Packages already present are skipped, so a prepared machine passes through in a second.
set -euo pipefail

packages=(wine wine32:i386 wine64 g++-mingw-w64-i686 mingw-w64-i686-dev cmake xvfb xauth
          googletest nlohmann-json3-dev g++ make mingw-w64-tools clang libclang-rt-dev locales
          python3-jsonschema fonts-wine python3 osslsigncode openssl help2man)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Wine takes a program's ANSI code page from its locale, and its file names' character set
# from the C library's: the locale must exist for both.
add_locales() {
  for name in ru_RU ja_JP; do
    if ! locale -a 2>/dev/null | grep -qix "$name.utf-\?8"; then
      $sudo localedef -i "$name" -f UTF-8 "$name.UTF-8"
    fi
  done
}

if [ ${#missing[@]} -eq 0 ]; then
  add_locales
  echo "setup: all packages present"
  exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
add_locales
echo "setup: done"
