#!/usr/bin/env bash
# Makes the Windows zip and checks what it holds: markconv.exe, which needs
# no DLL beyond Windows's own and converts a file, and the read-me for
# Windows users, the Windows manual and the copyright as texts with CR LF
# line ends.
# Usage: zip_test.sh BUILD OBJDUMP EMULATOR...
set -euo pipefail

build=$1
objdump=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G ZIP -B "$work" --config "$build/CPackConfig.cmake" >/dev/null
version=$(sed -n 's/^project(markconv VERSION \([0-9.]*\).*/\1/p' \
    "$(dirname "$0")/../CMakeLists.txt")
folder=markconv-$version-win64
zip=$work/$folder.zip
[[ -f $zip ]] || { echo "no $folder.zip in $(ls "$work")" >&2; exit 1; }

listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
expected="$folder/COPYRIGHT.txt $folder/README.txt $folder/markconv.exe $folder/markconv.txt "
if [[ $listed != "$expected" ]]; then
  echo "the zip holds: $listed" >&2
  exit 1
fi
unzip -q "$zip" -d "$work"
cd "$work/$folder"

for text in COPYRIGHT.txt README.txt markconv.txt; do
  if [[ ! -s $text ]] || grep -q $'[^\r]$\|^$' "$text"; then
    echo "$text has a line not ended by CR LF" >&2
    exit 1
  fi
done
# The read-me of the Windows user, not the developer's README.
grep -q $'^markconv for Windows\r$' README.txt
if grep -q 'cmake' README.txt; then
  echo "README.txt is not the read-me for Windows" >&2
  exit 1
fi
grep -q 'MARKCONV(1)' markconv.txt
# The manual of the Windows user: wildcards and their 8.3 match, cmd and
# PowerShell, code pages, Ctrl-Break; none of the Linux page's own text.
# The text is looked at as one line: groff breaks lines where it likes.
manual=$(tr -s ' \r\n' '   ' <markconv.txt)
for windows in 'Wildcards' 'short name of NOTES.TXTA is NOTES~1.TXT' \
    'C:\Templates> markconv *.TXT' 'PS C:\Templates> .\markconv *.TXT' \
    'chcp 65001' 'Ctrl-C and Ctrl-Break' 'read-only attribute' \
    'without sharing it for deleting'; do
  if [[ $manual != *"$windows"* ]]; then
    echo "markconv.txt lacks '$windows'" >&2
    exit 1
  fi
done
linux='FIFO|socket|symbolic|sed\(1\)|/tmp|owner and group|signal|umask'
if grep -Eiq "$linux" <<<"$manual"; then
  echo "markconv.txt holds the Linux page's text:" >&2
  grep -Eio ".{30}($linux).{30}" <<<"$manual" >&2
  exit 1
fi
# The markers in the text, which groff may break across lines, and in the
# table and the example, as written.
if [[ $manual != *'@UN@UN@ becomes #UN#UN@'* ]]; then
  echo "markconv.txt lacks '@UN@UN@ becomes #UN#UN@'" >&2
  exit 1
fi
for marker in '@DD@\.@DM@\.@DY@' '24  DD  @DD@  #DD#'; do
  if ! grep -q "$marker" markconv.txt; then
    echo "markconv.txt lacks '$marker'" >&2
    exit 1
  fi
done
if grep -q $'\b' markconv.txt; then
  echo "markconv.txt has overstruck characters" >&2
  exit 1
fi
grep -q '^License: MIT' COPYRIGHT.txt

# Windows's own DLLs only: no C++ runtime, libgcc or winpthread to ship.
dlls=$("$objdump" -p markconv.exe | sed -n 's/^\s*DLL Name: //p' | sort |
    tr '\n' ' ')
if [[ $dlls != "ADVAPI32.dll KERNEL32.dll msvcrt.dll " ]]; then
  echo "markconv.exe needs the DLLs $dlls" >&2
  exit 1
fi

# Address space randomisation anywhere in 64 bits, and no code run from
# data: the relocations that let Windows move the image, and its marks.
sections=$("$objdump" -h markconv.exe)
grep -q ' \.reloc ' <<<"$sections"
characteristics=$("$objdump" -p markconv.exe)
for mark in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
  if ! grep -q "^\s*$mark\$" <<<"$characteristics"; then
    echo "markconv.exe is not marked $mark" >&2
    exit 1
  fi
done

printf 'Total @TN@\r\n' >R.TXT
"$@" ./markconv.exe R.TXT >console </dev/null
printf 'File R.TXT Converted.\r\n' | cmp - console
printf 'Total #TN#\r\n' | cmp - R.LIS
printf 'Total @TN@\r\n' | cmp - R.401
echo "the zip holds markconv.exe, which converts, and the texts"
