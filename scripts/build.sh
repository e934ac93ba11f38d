#!/usr/bin/env bash
# Configures and builds everything into build/ (or $ORVELLO_BUILD_DIR).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVELLO_BUILD_DIR:-$here/build}"
type="${ORVELLO_BUILD_TYPE:-RelWithDebInfo}"
extra=()
[ "${ORVELLO_SANITIZE:-0}" = "1" ] && extra+=(-DORVELLO_SANITIZE=ON)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${extra[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
