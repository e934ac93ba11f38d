#!/usr/bin/env bash
# Builds Orvello and starts it on a demo program folder of its own (demo-folder/), against the
# local sandbox platform (orvello-sandbox with the demo catalogue) on 127.0.0.1.
#   bash scripts/demo.sh                  run the program (needs a display)
#   bash scripts/demo.sh --screenshot F   render the main window offscreen to F (PNG) and exit
#   bash scripts/demo.sh --fresh ...      start from an empty demo folder
#   bash scripts/demo.sh --ready ...      start anew with the groups and links already set up:
#                                         log in, download both sides, and the list is there
#   bash scripts/demo.sh --headless       one cycle of the unattended runner (orvello-sync) on the
#                                         demo folder, after a login there with "允许无人值守运行" ticked
# Beside a demo that runs already on the same folder, a second one uses its sandbox (the shops are
# one), and --fresh / --ready, which would wipe that demo's folder, are refused.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${ORVELLO_DEMO_NO_BUILD:-}" ]; then
  bash "$here/scripts/setup.sh"
  bash "$here/scripts/build.sh"
fi
build="${ORVELLO_BUILD_DIR:-$here/build}"
folder="$(realpath -m "${ORVELLO_DEMO_FOLDER:-$here/demo-folder}")"
catalogue="$here/sandbox/demo-catalogue.json"
address_file="$folder/sandbox.address"

# The sandbox another demo started on this folder's shops, if one runs.
running_sandbox() {
  local pid
  for pid in $(pgrep -x orvello-sandbox 2>/dev/null || true); do
    if tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "$folder/sandbox-state.json"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

args=()
ready=""
headless=""
fresh=""
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1 ;;
    --ready) fresh=1; ready=1 ;;
    --headless) headless=1 ;;
    --screenshot) args+=(--screenshot "$(realpath -m "$2")"); shift ;;
    *) args+=("$1") ;;
  esac
  shift
done
shared_pid="$(running_sandbox || true)"
if [ -n "$fresh" ] && [ -n "$shared_pid" ]; then
  echo "Another demo is running on $folder (sandbox process $shared_pid)." >&2
  echo "Close it before starting anew with --fresh or --ready: they empty that folder." >&2
  exit 5
fi
[ -n "$fresh" ] && rm -rf "$folder"
mkdir -p "$folder"

# Installed as a seller has it: the program and its updater side by side in the demo folder (stripped:
# the copies are for running, not debugging). A newer build of the same program, signed with the
# demo's own release key, waits on the sandbox's update server for "帮助" → "在线升级".
install -m 755 -s "$build/app/Orvello" "$build/app/Update" "$folder/"
updates="$folder/update-server"
mkdir -p "$updates"
release_key="$folder/demo-release.key"
[ -f "$release_key" ] || "$build/updater/orvello-sign" keygen "$release_key" >/dev/null
public_key="$("$build/updater/orvello-sign" public "$release_key")"
ini="$folder/orvello.ini"
if grep -q '^publicKey=' "$ini" 2>/dev/null; then
  sed -i "s|^publicKey=.*|publicKey=$public_key|" "$ini"
else
  printf '\n[update]\npublicKey=%s\n' "$public_key" >>"$ini"
fi
# One build more, of the same length (3.7.1.9 becomes 3.7.2.0): the version record is rewritten in place.
version="$(sed -n 's/^project(Orvello VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
IFS=. read -r v1 v2 v3 v4 <<<"$version"
next="$v1.$v2.$v3.$((v4 + 1))"
[ ${#next} -eq ${#version} ] || next="$v1.$v2.$((v3 + 1)).0"
"$build/updater/orvello-sign" publish "$release_key" "$folder/Orvello" "$updates" --as-version "$next" >/dev/null

# The sandbox runs for as long as the program does, and keeps its shops in the demo folder: what was
# pushed to the shop is still there at the next run, as the program's store remembers it. It takes the same port every time when it can,
# so the item links stored in the demo folder keep working between runs.
sandbox_out="$(mktemp)"
sandbox_pid=""
trap 'if [ -n "$sandbox_pid" ]; then kill "$sandbox_pid" 2>/dev/null || true; fi; rm -f "$sandbox_out"' EXIT
start_sandbox() {
  : >"$sandbox_out"
  "$build/sandbox/orvello-sandbox" --port "$1" --catalogue "$catalogue" --state "$folder/sandbox-state.json" \
    --update-folder "$updates" \
    >"$sandbox_out" 2>&1 &
  sandbox_pid=$!
  for _ in $(seq 1 100); do
    grep -q '^listening on ' "$sandbox_out" && return 0
    kill -0 "$sandbox_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
links="$folder/supplier-links.txt"
if [ -n "$shared_pid" ]; then
  # One set of shops: a second sandbox on the same state file would overwrite what this one writes.
  host="$(cat "$address_file" 2>/dev/null || true)"
  if [ -z "$host" ]; then
    echo "A sandbox (process $shared_pid) runs on $folder, but its address is unknown: close the other demo first." >&2
    exit 5
  fi
  echo "Using the sandbox of the demo already running on $folder."
else
  start_sandbox "${ORVELLO_DEMO_PORT:-47361}" || start_sandbox 0 || true
  host="$(sed -n 's/^listening on //p' "$sandbox_out" | head -n 1)"
  if [ -z "$host" ]; then
    echo "The sandbox did not start:" >&2
    cat "$sandbox_out" >&2
    exit 1
  fi
  echo "$host" >"$address_file"
  trap 'kill "$sandbox_pid" 2>/dev/null || true; rm -f "$sandbox_out" "$address_file"' EXIT
  # The supplier's item links, ready to paste into "配置源下载源(对方店铺)" → "搜索添加宝贝链接(源店铺)".
  : >"$links"
  for k in $(seq 0 49); do
    printf 'http://%s/item.htm?id=%s\r\n' "$host" "$((520314786001 + 3 * k))" >>"$links"
  done
fi
echo "Sandbox platform on $host"
echo "Supplier item links to paste: $links"
echo "Custom lists to import: $here/scripts/demo-data/custom-stock.csv (GBK), custom-price.csv (UTF-8)"
if [ -n "$ready" ]; then
  # The demo shop's own items, as its listing download would find them.
  shop_links="$folder/shop-links.txt"
  : >"$shop_links"
  for k in $(seq 0 29); do
    printf 'http://%s/item.htm?id=%s\r\n' "$host" "$((630871245002 + 7 * k))" >>"$shop_links"
  done
  args+=(--demo-target-links "$shop_links" --demo-source-links "$links")
fi

if [ -n "$headless" ]; then
  if [ ! -f "$folder/TBData/TBData.db" ]; then
    echo "The demo folder has no store yet: run 'bash scripts/demo.sh --ready', log in with" >&2
    echo "\"操作\" → \"允许无人值守运行\" ticked, download the target, then run --headless again." >&2
    exit 4
  fi
  "$build/sync/orvello-sync" --program-folder "$folder" \
    --account "小鹿家的衣橱" --sandbox "$host" --once "${args[@]}"
  exit $?
fi

if [[ " ${args[*]-} " == *" --screenshot "* ]]; then
  export QT_QPA_PLATFORM=offscreen
fi
status=0
"$folder/Orvello" --program-folder "$folder" --sandbox "$host" \
  --demo-account "小鹿家的衣橱" --demo-password "xiaolu@123" "${args[@]}" || status=$?
# "在线升级" ends the program and starts the updater, which may start the program again: the sandbox
# stays up while either runs from the demo folder.
while pgrep -f "^$folder/(Update|Orvello)( |\$)" >/dev/null; do
  sleep 1
done
exit "$status"
