#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs all tests,
# with VXM_JOBS jobs at once (default: one a core), which every build it
# starts takes too: the dependencies', the fuzzers', the install test's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

export VXM_JOBS=${VXM_JOBS:-$(nproc)}
jobs=${VXM_JOBS}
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
