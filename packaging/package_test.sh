#!/bin/sh
# Makes the Debian package and checks its binary as Debian checks its own:
# lintian finds neither unchecked string functions nor a section no program
# needs, and hardening-check finds each hardening feature but control-flow
# protection, which no program linked with Debian 12's C start files shows.
# Each tool that is not installed is skipped, saying so.
# Usage: package_test.sh BUILD
set -eu

build=$1
for tool in dpkg-shlibdeps lintian hardening-check; do
  if ! command -v "$tool" > /dev/null; then
    echo "skipped: $tool is not installed (dpkg-dev, lintian, devscripts)"
    [ "$tool" = dpkg-shlibdeps ] && exit 0
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" > /dev/null
deb=$(ls "$work"/*.deb)
checked=""

if command -v lintian > /dev/null; then
  # lintian warns on stderr when run as root; the tags are on stdout.
  tags=$(lintian --pedantic -I "$deb" 2> /dev/null |
      grep -E 'hardening-|binary-has-unneeded-section' || true)
  if [ -n "$tags" ]; then
    echo "lintian: $tags" >&2
    exit 1
  fi
  checked="$checked lintian"
fi

if command -v hardening-check > /dev/null; then
  dpkg-deb -x "$deb" "$work/root"
  if ! hardening-check --nocfprotection "$work/root/usr/bin/markconv" \
      > "$work/hardening" 2>&1; then
    cat "$work/hardening" >&2
    exit 1
  fi
  checked="$checked hardening-check"
fi
echo "the package passes:$checked"
