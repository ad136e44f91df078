#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# from its seed corpus in fuzz/corpus/<target>. FUZZ_SECONDS sets the time,
# FUZZ_SEED the mutations' seed (fixed by default, so that the test command
# explores about the same inputs each run; longer runs take others).
# The whole preset is built, so that every library links with the sanitizers,
# with VXM_JOBS jobs (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
cmake --preset fuzz >/dev/null
targets=$(ls fuzz/corpus)
cmake --build --preset fuzz -j "${VXM_JOBS:-$(nproc)}"
# The loader reaches inputs of a megabyte, where a slow parse shows; a unit
# slower than two seconds is a finding, and so is one that takes more memory
# than the engine's Lottie budget allows with the sanitizer's overhead (a
# process of 2 GB, one allocation of 1 GB).
declare -A options=([movie_loader]="-max_len=1048576 -len_control=0 -timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=1024"
                 [request]="-timeout=10"
                 [container]="-max_len=65536 -timeout=5")
for t in $targets; do
  work=$(mktemp -d)
  echo "== fuzz ${t}: ${seconds} s"
  status=0
  # shellcheck disable=SC2086
  ./build/fuzz/bin/"${t}_fuzz" -max_total_time="${seconds}" -seed="${FUZZ_SEED:-1}" -rss_limit_mb=4096 ${options[$t]:--timeout=10} \
    -print_final_stats=1 "${work}" "fuzz/corpus/${t}" >"${work}.log" 2>&1 || status=$?
  grep -E '^Done|number_of_executed_units' "${work}.log" || true
  if [ "${status}" -ne 0 ]; then
    tail -40 "${work}.log"
    echo "fuzz ${t} found a problem"
    exit 1
  fi
  rm -rf "${work}" "${work}.log"
done
