#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs all tests,
# with VXM_JOBS jobs at once (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=${VXM_JOBS:-$(nproc)}
# The dependency builds and the fuzzers' build take as many.
export VXM_DEPS_JOBS=${VXM_DEPS_JOBS:-${jobs}} FUZZ_BUILD_JOBS=${FUZZ_BUILD_JOBS:-${jobs}}
run_preset() {
  local preset=$1
  echo "== ${preset}: configure and build"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  echo "== ${preset}: tests"
  ctest --preset "${preset}" -j "${jobs}"
}

run_preset default
run_preset tsan
run_preset asan
bash scripts/fuzz.sh

# The Windows DLL and the test suite, cross-built and run under wine.
bash scripts/build-windows-deps.sh >/dev/null
run_preset windows
