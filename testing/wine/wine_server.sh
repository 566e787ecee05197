#!/usr/bin/env bash
# Starts (start) or stops (stop) the Wine the tests of a Windows build run in:
# the prefix $WINEPREFIX, created on first use, and its wineserver, kept
# running between the tests. A drive D: is mapped to a directory on another
# file system than the prefix, where the machine has one (/dev/shm).
#
# Every stream of wineserver and wineboot goes to /dev/null: the services
# they start inherit them, and would hold the test's pipes open. For the same
# reason the start fails when the wineserver cannot be started here: a test
# would otherwise start one that holds its pipes.
set -euo pipefail

: "${WINEPREFIX:?}"
drive_d="$WINEPREFIX/dosdevices/d:"

# Stops the wineserver of the prefix and every Wine process in it, and waits
# until it is gone.
stop_server() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
}

# The directory behind D:, when the fixture made it.
remove_drive_d() {
  local target
  target=$(readlink "$drive_d" 2>/dev/null) || return 0
  case "$target" in
    /dev/shm/markconv-wine-d.*) rm -rf "$target" ;;
  esac
  rm -f "$drive_d"
}

case "${1:-}" in
  start)
    # A wineserver left over from an interrupted run goes first.
    stop_server
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1
    wine wineboot </dev/null >/dev/null 2>&1
    remove_drive_d
    if [[ -d /dev/shm ]] &&
        [[ $(stat -c %d /dev/shm) != $(stat -c %d "$WINEPREFIX") ]]; then
      ln -s "$(mktemp -d /dev/shm/markconv-wine-d.XXXXXX)" "$drive_d"
    else
      echo "no other file system for drive D: (the tests that need it skip)"
    fi
    ;;
  stop)
    stop_server
    remove_drive_d
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
