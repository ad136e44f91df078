#!/usr/bin/env bash
# Installs what is missing, builds the vxm command (and the module and the
# libraries it loads, nothing else) and renders a sample movie through the
# module to PNG frames (FOLDER/frames/) and a contact sheet beside them
# (FOLDER/sheet.png). MOVIE and FOLDER are taken relative to the folder the
# script is run from; VXM_JOBS sets the build's jobs (default: one a core).
set -euo pipefail
caller=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
absolute() { case "$1" in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "${caller}/$1" ;; esac; }
if [ "$#" -ge 1 ]; then movie=$(absolute "$1"); else movie=${root}/samples/orbit.vxm; fi
if [ "$#" -ge 2 ]; then
  out=$(absolute "$2")
else
  name=$(basename "${movie}")
  out=${root}/out/${name%.*}
fi
out=${out%/}
cd "${root}"
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "${VXM_JOBS:-$(nproc)}" --target vxm
vxm=${root}/build/default/bin/vxm
"${vxm}" info "${movie}"
"${vxm}" render "${movie}" --out "${out}/frames/"
"${vxm}" sheet "${movie}" --out "${out}/sheet.png"
