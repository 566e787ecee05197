#!/usr/bin/env bash
# Builds the Debian source package and the binary package from a copy of the
# tree, as dpkg-buildpackage -us -uc does in a checkout, and checks them as
# Debian does: lintian --pedantic -I finds nothing in the .changes, the .deb
# of the project's version holds the program, its manual page and the
# copyright and changelog of debian/, hardening-check finds each hardening
# feature but control-flow protection (no program linked with Debian 12's C
# start files shows one), and the extracted program passes the package's
# autopkgtest. The build leaves out the test suite (nocheck), of which this
# test is a part. Skipped (77) where dpkg-buildpackage, debhelper or lintian
# is missing, and outside a git checkout; hardening-check (devscripts) alone
# is skipped where it is missing, saying so.
# Usage: package_test.sh SOURCE VERSION
set -euo pipefail

source=$1
version=$2
for tool in dpkg-buildpackage dh lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (dpkg-dev, debhelper, lintian)"
    exit 77
  fi
done
if ! git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  echo "skipped: $source is not a git checkout"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# dpkg-buildpackage writes its results beside the tree it builds. The copy
# holds the files git knows, as they are now: no build folder.
tree=$work/markconv
mkdir "$tree"
git -C "$source" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      if [[ -e $source/$file ]]; then
        printf '%s\0' "$file"
      fi
    done |
    tar -C "$source" --null -T - -cf - | tar -C "$tree" -xf -

if ! (cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=8" \
    dpkg-buildpackage -us -uc -Pnocheck) >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log" >&2
  exit 1
fi

arch=$(dpkg --print-architecture)
changes=$work/markconv_${version}_$arch.changes
deb=$work/markconv_${version}_$arch.deb
for made in "$changes" "$deb"; do
  if [[ ! -f $made ]]; then
    echo "no $(basename "$made") (the package version is not $version?):" \
        "$(cd "$work" && ls -- *.changes *.deb 2>/dev/null | tr '\n' ' ')" >&2
    exit 1
  fi
done

# lintian warns on stderr when run as root; its tags are on stdout.
if ! tags=$(lintian --pedantic -I "$changes" 2>"$work/lintian.err"); then
  cat "$work/lintian.err" >&2
  echo "lintian failed: $tags" >&2
  exit 1
fi
if [[ -n $tags ]]; then
  echo "lintian: $tags" >&2
  exit 1
fi

listed=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort |
    tr '\n' ' ')
expected="./usr/bin/markconv ./usr/share/doc/markconv/changelog.gz\
 ./usr/share/doc/markconv/copyright ./usr/share/man/man1/markconv.1.gz "
if [[ $listed != "$expected" ]]; then
  echo "the package holds: $listed" >&2
  exit 1
fi
root=$work/root
dpkg-deb -x "$deb" "$root"
cmp "$source/debian/copyright" "$root/usr/share/doc/markconv/copyright"
gzip -dc "$root/usr/share/doc/markconv/changelog.gz" |
    cmp "$source/debian/changelog" -
checked=lintian

if command -v hardening-check >/dev/null; then
  if ! hardening-check --nocfprotection "$root/usr/bin/markconv" \
      >"$work/hardening" 2>&1; then
    cat "$work/hardening" >&2
    exit 1
  fi
  checked="$checked hardening-check"
else
  echo "skipped hardening-check: it is not installed (devscripts)"
fi

mkdir "$work/autopkgtest"
PATH=$root/usr/bin:$PATH AUTOPKGTEST_TMP=$work/autopkgtest \
    "$tree/debian/tests/convert"
echo "the source package builds markconv_${version}_$arch.deb, which passes:" \
    "$checked autopkgtest"
