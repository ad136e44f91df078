#!/usr/bin/env bash
# Installs what is missing, builds the module and the host, and shows what the
# module answers when the host loads it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
./build/default/bin/vxm probe
