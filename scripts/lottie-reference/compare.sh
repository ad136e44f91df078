#!/usr/bin/env bash
# Measures the engine against a reference player: renders frames of Lottie documents with lottie-web's canvas
# renderer in Debian's headless Chromium and with `vxm render`, and prints the share of differing pixels per
# frame and a summary (see README.md beside this script). Not part of the tests.
#
#   bash scripts/lottie-reference/compare.sh [--frames N] [--pairs DIR] [FILE|FOLDER ...]
#
# Installs what it lacks (Debian's chromium, node and npm; lottie-web and puppeteer-core into node_modules/
# here), once. VXM names the vxm command, CHROMIUM the browser.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "${here}/../.." && pwd)

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
apt_updated=0
apt_install() {
  if [ "${apt_updated}" -eq 0 ]; then
    $sudo_cmd apt-get update -qq
    apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "$@" >&2
}

command -v node >/dev/null && command -v npm >/dev/null || apt_install nodejs npm
if [ -z "${CHROMIUM:-}" ]; then
  command -v chromium >/dev/null || apt_install chromium
  CHROMIUM=$(command -v chromium)
fi
export CHROMIUM

# The packages of package-lock.json, installed again when the lock changes. No browser download: Chromium is
# Debian's.
stamp="${here}/node_modules/.lock-installed"
if [ ! -f "${stamp}" ] || ! cmp -s "${here}/package-lock.json" "${stamp}"; then
  (cd "${here}" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >&2)
  cp "${here}/package-lock.json" "${stamp}"
fi

# Debian's rlottie source package, unpacked with its patches into $1/rlottie (scripts/debian-source.sh, which
# makes apt source entries from the machine's own binary entries when it has none).
fetch_rlottie_source() {
  local into=$1 dsc
  . "${here}/../debian-source.sh"
  debian_source_entries
  dsc=$(debian_source_fetch rlottie "${into}") || exit 1
  debian_source_unpack_patched "${dsc}" "${into}/rlottie" || exit 1
}

# Without files or folders, the corpus is the samples, the documents written for this comparison, and the example
# animations of Debian's rlottie source package (from the Windows dependency cache, else fetched here once).
given=0
skip=0
for a in "$@"; do
  if [ "${skip}" -eq 1 ]; then
    skip=0
  else
    case "$a" in
      --frames | --pairs) skip=1 ;;
      -*) ;;
      *) given=1 ;;
    esac
  fi
done
if [ "${given}" -eq 0 ]; then
  cache=${VXM_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/importer-vexel}/windows
  examples="${cache}/src/rlottie/example/resource"
  if [ ! -d "${examples}" ]; then
    examples="${here}/rlottie-source/rlottie/example/resource"
    [ -d "${examples}" ] || fetch_rlottie_source "${here}/rlottie-source"
  fi
  set -- "$@" "${repo}"/samples/*.json "${here}/corpus" "${examples}"
fi

exec node "${here}/compare.mjs" "$@"
