#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs them from the seeds in fuzz/seeds/.
#   scripts/fuzz.sh                 every target, 60 seconds each
#   scripts/fuzz.sh TARGET [SECONDS]
# The corpus grows in build-fuzz/corpus/TARGET (the seeds are never written to); a crashing input
# is left in build-fuzz/ as crash-… and ends the script with a failure.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-fuzz"
targets=(fuzz_item_answer fuzz_shop_page fuzz_link_lines fuzz_stored_password fuzz_csv_import fuzz_xlsx_sheet)
[ $# -ge 1 ] && [ -n "$1" ] && targets=("$1")
seconds="${2:-60}"

bash "$here/scripts/setup.sh"
if ! command -v clang++ >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVELLO_FUZZ=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
cd "$build"
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target, $seconds s"
  "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$here/fuzz/seeds/$target"
done
