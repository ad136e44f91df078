#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

linux_packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libboost-thread-dev libboost-dev
  libcairo2-dev libyuv-dev nlohmann-json3-dev libpng-dev
  librlottie-dev libcli11-dev libwebp-dev libmlt-dev libmlt++-dev melt
  clang libclang-rt-14-dev
  binutils file
)

missing=()
for p in "${linux_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
