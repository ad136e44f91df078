#!/usr/bin/env bash
# Builds and runs every benchmark of the project; each prints its figures and,
# last, its ratios against the baseline it measured in the same run. VXM_JOBS
# sets the build's jobs (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "${VXM_JOBS:-$(nproc)}"
for bench in build/default/bin/*_bench; do
  echo "== $(basename "${bench}")"
  "${bench}" --benchmark_color=false "$@" 2>&1 | sed -n '/^ratio of medians/,$p'
done
