#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# from its seed corpus in fuzz/corpus/<target>. FUZZ_SECONDS sets the time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
cmake --preset fuzz >/dev/null
targets=$(ls fuzz/corpus)
for t in $targets; do cmake --build --preset fuzz --target "${t}_fuzz" -j "$(nproc)"; done
for t in $targets; do
  work=$(mktemp -d)
  echo "== fuzz ${t}: ${seconds} s"
  status=0
  ./build/fuzz/bin/"${t}_fuzz" -max_total_time="${seconds}" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 "${work}" "fuzz/corpus/${t}" >"${work}.log" 2>&1 || status=$?
  grep -E '^Done|number_of_executed_units' "${work}.log" || true
  if [ "${status}" -ne 0 ]; then
    tail -40 "${work}.log"
    echo "fuzz ${t} found a problem"
    exit 1
  fi
  rm -rf "${work}" "${work}.log"
done
