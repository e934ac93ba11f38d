#!/usr/bin/env bash
# Runs a test program on an X display of its own that has a notification area (Xvfb + trayer), so
# that a tray icon can be checked for real. Usage: run-with-tray.sh PROGRAM [ARGS...]
# Exits 77 (skipped) when Xvfb or trayer is missing; never waits longer than its time-outs.
set -u
program="$1"
shift

for tool in Xvfb trayer xdpyinfo xwininfo timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work="$(mktemp -d)"
xvfb_pid=""
tray_pid=""
cleanup() {
  [ -n "$tray_pid" ] && kill "$tray_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$tray_pid" ] && wait "$tray_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb picks a free display itself and writes its number to fd 3: no race with other runs.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!

wait_for() { # seconds, command...
  local limit=$(( $1 * 10 ))
  shift
  for _ in $(seq "$limit"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

if ! wait_for 10 grep -q '[0-9]' "$work/display"; then
  echo "Xvfb did not start:"; cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$(tr -dc '0-9' <"$work/display")"
if ! wait_for 10 xdpyinfo; then
  echo "display $DISPLAY does not answer"
  exit 1
fi

# On a loaded machine trayer has been seen to give up on a display that had just answered
# xdpyinfo; it gets three tries before the run counts as failed.
for attempt in 1 2 3; do
  trayer --edge bottom --align right --widthtype request --height 32 --transparent false \
    >"$work/trayer.log" 2>&1 &
  tray_pid=$!
  wait_for 10 sh -c 'xwininfo -root -tree | grep -qi "panel"' && break
  kill "$tray_pid" 2>/dev/null
  wait "$tray_pid" 2>/dev/null
  tray_pid=""
  echo "trayer did not come up (try $attempt):"; cat "$work/trayer.log"
  if [ "$attempt" = 3 ]; then
    echo "Xvfb's log:"; cat "$work/xvfb.log"
    exit 1
  fi
  sleep 1
done

# No desktop bus: Qt then embeds its icon in the X notification area that trayer provides.
unset DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb
timeout --kill-after=10 120 "$program" "$@"
