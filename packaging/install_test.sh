#!/bin/sh
# Installs the build into a temporary prefix and checks what was installed:
# the binary converts a file, and the manual page renders without a warning,
# as Linux's page (its Windows text left out), and shows its markers. Then
# uninstalls it as the README says, which leaves the prefix as it was.
# Usage: install_test.sh BUILD [EMULATOR...]; in a cross build the installed
# binary runs behind the emulator command that follows the build directory.
set -eu

build=$1
shift
readme=$(dirname "$0")/../README.md
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

# The folders a fresh Debian has in /usr/local, which stay.
mkdir -p "$prefix/bin" "$prefix/share/man"
before=$(cd "$prefix" && find . | sort)
cmake --install "$build" --prefix "$prefix" > /dev/null

mkdir "$prefix/work"
cd "$prefix/work"
printf 'Total @TN@\r\n' > R.TXT
"$@" "$prefix/bin/markconv" R.TXT > console
printf 'File R.TXT Converted.\r\n' | cmp - console
printf 'Total #TN#\r\n' | cmp - R.LIS
printf 'Total @TN@\r\n' | cmp - R.401

page="$prefix/share/man/man1/markconv.1.gz"
# The page and the Windows manual made from the same source (-rmW=1).
for variant in -rmW=0 -rmW=1; do
  warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z "$variant" 2>&1)
  if [ -n "$warnings" ]; then
    echo "the manual page ($variant) renders with warnings: $warnings" >&2
    exit 1
  fi
done
# As man shows it, the page is Linux's: none of the Windows manual's text.
shown=$(gzip -dc "$page" | groff -man -Tascii -P-cbou | tr -s ' \n' '  ')
for windows in 'Ctrl-Break' 'chcp' 'PowerShell' 'Wildcards' '8.3' \
    'read-only attribute'; do
  case $shown in
    *"$windows"*)
      echo "the manual page shows the Windows text '$windows'" >&2
      exit 1
      ;;
  esac
done
case $shown in
  *'A symbolic link to a regular file is followed for reading'*) ;;
  *)
    echo "the manual page lacks its Linux text" >&2
    exit 1
    ;;
esac
gzip -dc "$page" | grep -q '^\.TH MARKCONV 1 .*markconv [0-9]'
# The markers in the text and in the example, as written.
for marker in '^\.BR? @UN@UN@' '@DD@\.@DM@\.@DY@' ' 24  DD  @DD@  #DD#'; do
  if ! gzip -dc "$page" | grep -Eq "$marker"; then
    echo "the manual page lacks '$marker'" >&2
    exit 1
  fi
done
test -f "$prefix/share/doc/markconv/copyright"
cd "$prefix"
rm -r work

# The README's uninstall, for this build and prefix.
uninstall=$(awk '$0 == "<!-- recipe: uninstall -->" { found = 1; next }
                 found && $0 == "```sh" { inside = 1; next }
                 inside && $0 == "```" { exit }
                 inside { print }' "$readme")
if [ -z "$uninstall" ]; then
  echo "the README has no uninstall" >&2
  exit 1
fi
uninstall=$(printf '%s\n' "$uninstall" |
    sed "s|build/|$build/|g; s|/usr/local|$prefix|g")
sh -c "$uninstall"
after=$(cd "$prefix" && find . | sort)
if [ "$after" != "$before" ]; then
  echo "the uninstall leaves: $after" >&2
  exit 1
fi
echo "installed markconv converts and its page renders; the uninstall leaves nothing"
