#!/usr/bin/env bash
# Installs the Windows cross toolchain and wine from Debian's packages, and
# fetches the Debian source packages the Windows build compiles itself
# (Boost.Thread, pixman, cairo, libyuv), once, into the dependency cache.
# rlottie is scripts/build-rlottie.sh's, as on Linux.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-source.sh
cache=${VXM_WINDOWS_CACHE:-${VXM_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/importer-vexel}/windows}
mkdir -p "${cache}/src"

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
          wine64 dpkg-dev libboost1.74-dev googletest nlohmann-json3-dev meson ninja-build pkg-config cmake
          rapidjson-dev libstb-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

debian_source_entries
if [ "${#missing[@]}" -gt 0 ]; then
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Each source package's upstream tarball, unpacked once into a folder of the
# package's name. The Debian patches are not needed for these builds.
for source in boost1.74 pixman cairo libyuv; do
  debian_source_unpack_upstream "${source}" "${cache}/src"
done
echo "${cache}"
