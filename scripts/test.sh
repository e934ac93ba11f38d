#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite offscreen.
# Exits non-zero on any failure. ORVELLO_SANITIZE=1 builds with ASan/UBSan into build-asan/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
if [ "${ORVELLO_SANITIZE:-0}" = "1" ]; then
  export ORVELLO_BUILD_DIR="${ORVELLO_BUILD_DIR:-$here/build-asan}"
  # The browser engine's own code (Chromium inside Qt WebEngine, not built with the sanitizer)
  # frees some objects with a sized delete of another size; that is not ours to report.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:new_delete_type_mismatch=0}"
fi
build="${ORVELLO_BUILD_DIR:-$here/build}"
bash "$here/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel 2 "$@"
