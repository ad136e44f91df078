#!/usr/bin/env bash
# Installs the Windows cross toolchain and wine from Debian's packages, and
# fetches the Debian source packages the Windows build compiles itself
# (Boost.Thread, pixman, cairo, libyuv, zlib, libzip), once, into the
# dependency cache's windows/ folder (VXM_DEPS_CACHE, default
# ~/.cache/importer-vexel), and prints that folder. rlottie is
# scripts/build-rlottie.sh's, as on Linux. Two runs at once take turns.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-source.sh
cache=${VXM_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/importer-vexel}/windows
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

cd "${cache}/src"
exec 9>"${cache}/src.lock"
if ! flock -n 9; then
  echo "== waiting for another run that fetches into ${cache}/src" >&2
  flock 9
fi

# Unpacks Debian's source package $1, with Debian's patches, into a folder of
# its name: the newest version whose files the archive serves (an update
# whose files it no longer has is passed over for the version before).
fetch_patched_source() {
  local source=$1 version dsc
  [ -d "${source}" ] && return 0
  for version in "" $(apt-cache showsrc "${source}" | sed -n 's/^Version: //p' | sort -u -r -V); do
    apt-get source -qq --download-only "${source}${version:+=${version}}" >"${source}.fetch.log" 2>&1 || true
    for dsc in $(ls "${source}"_*.dsc 2>/dev/null | sort -r -V); do
      debian_source_unpack_patched "${dsc}" "${source}" 2>>"${source}.fetch.log" && return 0
    done
  done
  cat "${source}.fetch.log" >&2
  echo "cannot fetch the source of ${source}" >&2
  exit 1
}

# zlib and libzip read dotLottie and .tgs files, which come from anywhere.
fetch_patched_source zlib
fetch_patched_source libzip

# Each source package's upstream tarball, unpacked once into a folder of the
# package's name. The Debian patches are not needed for these builds.
for source in boost1.74 pixman cairo libyuv; do
  debian_source_unpack_upstream "${source}" "${cache}/src"
done
echo "${cache}"
