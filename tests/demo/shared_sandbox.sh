#!/usr/bin/env bash
# scripts/demo.sh beside a demo that runs already on the same folder: the second one (here the
# unattended runner) uses the first one's sandbox, so both write to the same shops; the supplier
# links keep the first one's address; --ready, which would empty the running demo's folder, is
# refused; and when the first demo ends, its sandbox goes with it.
#   shared_sandbox.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1"
build="$2"
work="$(mktemp -d)"
demo="$work/demo"
export ORVELLO_DEMO_NO_BUILD=1 ORVELLO_BUILD_DIR="$build" ORVELLO_DEMO_FOLDER="$demo" ORVELLO_DEMO_PORT=0
export QT_QPA_PLATFORM=offscreen
first=""
cleanup() {
  [ -n "$first" ] && kill -TERM -- "-$first" 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.out; do echo "--- $f"; cat "$f"; done
  exit 1
}
# The sandboxes serving this demo folder's shops.
sandboxes() {
  local count=0 pid
  for pid in $(pgrep -x orvello-sandbox || true); do
    tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF "$demo/sandbox-state.json" && count=$((count + 1))
  done
  echo "$count"
}

setsid bash "$src/scripts/demo.sh" --ready >"$work/first.out" 2>&1 &
first=$!
for _ in $(seq 1 300); do
  [ -s "$demo/sandbox.address" ] && break
  sleep 0.1
done
[ -s "$demo/sandbox.address" ] || fail "the first demo did not start its sandbox"
host="$(cat "$demo/sandbox.address")"
links="$(md5sum <"$demo/supplier-links.txt")"

bash "$src/scripts/demo.sh" --headless >"$work/second.out" 2>&1 || true
grep -q "Using the sandbox of the demo already running" "$work/second.out" || fail "the runner did not use the running sandbox"
grep -qF "Sandbox platform on $host" "$work/second.out" || fail "the runner aimed elsewhere than $host"
[ "$(sandboxes)" = 1 ] || fail "$(sandboxes) sandboxes serve the demo's shops"
[ "$(md5sum <"$demo/supplier-links.txt")" = "$links" ] || fail "the supplier links were rewritten"

code=0
bash "$src/scripts/demo.sh" --ready >"$work/third.out" 2>&1 || code=$?
[ "$code" = 5 ] || fail "--ready beside a running demo ended with $code, not 5"
grep -q "Another demo is running" "$work/third.out" || fail "--ready did not say why it stopped"
[ -s "$demo/sandbox.address" ] && [ -f "$demo/sandbox-state.json" ] || fail "--ready touched the running demo's folder"

kill -TERM -- "-$first"
wait "$first" 2>/dev/null || true
first=""
for _ in $(seq 1 50); do
  [ "$(sandboxes)" = 0 ] && break
  sleep 0.1
done
[ "$(sandboxes)" = 0 ] || fail "the sandbox outlived its demo"
[ ! -e "$demo/sandbox.address" ] || fail "the sandbox's address stayed behind"
echo "PASS"
