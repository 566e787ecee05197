#!/bin/sh
# Installs the build into a temporary prefix and checks what was installed:
# the binary converts a file, and the manual page renders without a warning
# and shows its markers.
# Usage: install_test.sh BUILD [EMULATOR...]; in a cross build the installed
# binary runs behind the emulator command that follows the build directory.
set -eu

build=$1
shift
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null

mkdir "$prefix/work"
cd "$prefix/work"
printf 'Total @TN@\r\n' > R.TXT
"$@" "$prefix/bin/markconv" R.TXT > console
printf 'File R.TXT Converted.\r\n' | cmp - console
printf 'Total #TN#\r\n' | cmp - R.LIS
printf 'Total @TN@\r\n' | cmp - R.401

page="$prefix/share/man/man1/markconv.1.gz"
warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1)
if [ -n "$warnings" ]; then
  echo "the manual page renders with warnings: $warnings" >&2
  exit 1
fi
gzip -dc "$page" | grep -q '^\.TH MARKCONV 1 .*markconv [0-9]'
# The markers in the text and in the example, as written.
for marker in '^\.BR? @UN@UN@' '@DD@\.@DM@\.@DY@' ' 24  DD  @DD@  #DD#'; do
  if ! gzip -dc "$page" | grep -Eq "$marker"; then
    echo "the manual page lacks '$marker'" >&2
    exit 1
  fi
done
test -f "$prefix/share/doc/markconv/copyright"
echo "installed markconv converts and its page renders"
