#!/usr/bin/env bash
# Builds Orvello and starts it on a demo program folder of its own (demo-folder/).
#   bash scripts/demo.sh                  run the program (needs a display)
#   bash scripts/demo.sh --screenshot F   render the main window offscreen to F (PNG) and exit
#   bash scripts/demo.sh --fresh ...      start from an empty demo folder
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build="${ORVELLO_BUILD_DIR:-$here/build}"
folder="${ORVELLO_DEMO_FOLDER:-$here/demo-folder}"

args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) rm -rf "$folder" ;;
    --screenshot) args+=(--screenshot "$(realpath -m "$2")"); shift ;;
    *) args+=("$1") ;;
  esac
  shift
done
mkdir -p "$folder"

if [[ " ${args[*]-} " == *" --screenshot "* ]]; then
  export QT_QPA_PLATFORM=offscreen
fi
exec "$build/src/Orvello" --program-folder "$folder" "${args[@]}"
