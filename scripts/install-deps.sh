#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages, and the
# source entries that scripts/build-rlottie.sh fetches rlottie's source with.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
. "$(dirname "$0")/debian-source.sh"

linux_packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libboost-thread-dev libboost-dev
  libcairo2-dev libyuv-dev nlohmann-json3-dev libpng-dev
  libcli11-dev libwebp-dev libmlt-dev libmlt++-dev melt
  libzip-dev zlib1g-dev
  clang
  dpkg-dev rapidjson-dev libstb-dev
  binutils file
)

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0
# Installs those of the given packages that are not installed yet.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ "${#missing[@]}" -gt 0 ] || return 0
  if [ "${updated}" -eq 0 ]; then
    $sudo_cmd apt-get update -qq
    updated=1
  fi
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

debian_source_entries
install_missing "${linux_packages[@]}"
# The fuzzers link clang's runtime of the installed clang's own version, which
# clang only recommends.
install_missing "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
