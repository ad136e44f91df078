#!/usr/bin/env bash
# Installs what is missing, builds the module and the host, and renders a
# sample movie through the module to PNG frames and a contact sheet.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
movie=${1:-samples/orbit.vxm}
name=$(basename "${movie}")
out=${2:-out/${name%.*}}
vxm=./build/default/bin/vxm
"${vxm}" info "${movie}"
"${vxm}" render "${movie}" --out "${out}"
"${vxm}" sheet "${movie}" --out "${out}/sheet.png"
