#!/usr/bin/env bash
# Installs the Windows cross toolchain and wine from Debian's packages, and
# fetches the Debian source packages the Windows build compiles itself
# (Boost.Thread, pixman, cairo, libyuv, rlottie, zlib, libzip), once, into the
# dependency cache.
set -euo pipefail
cd "$(dirname "$0")/.."
cache=${VXM_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/importer-vexel/windows}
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

# Source entries, made from the machine's own binary entries.
sources_added=0
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo_cmd tee /etc/apt/sources.list.d/vxm-deb-src.sources >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $sudo_cmd tee /etc/apt/sources.list.d/vxm-deb-src.list >/dev/null
  fi
  sources_added=1
fi

if [ "${#missing[@]}" -gt 0 ] || [ "${sources_added}" -eq 1 ]; then
  $sudo_cmd apt-get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cd "${cache}/src"

# Unpacks Debian's source package $1, with Debian's patches, into a folder of
# its name: the newest version whose files the archive serves (an update
# whose files it no longer has is passed over for the version before).
fetch_patched_source() {
  local source=$1 version dsc
  [ -d "${source}" ] && return 0
  for version in "" $(apt-cache showsrc "${source}" | sed -n 's/^Version: //p' | sort -u -r -V); do
    apt-get source -qq --download-only "${source}${version:+=${version}}" >"${source}.fetch.log" 2>&1 || true
    for dsc in $(ls "${source}"_*.dsc 2>/dev/null | sort -r -V); do
      rm -rf "${source}.unpack"
      if dpkg-source -q -x "${dsc}" "${source}.unpack" >/dev/null 2>&1; then
        mv "${source}.unpack" "${source}"
        return 0
      fi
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
  [ -d "${source}" ] && continue
  # apt-get may complain and still have fetched the tarball: its output is
  # shown only when the tarball is missing.
  if ! ls "${source}"_*.orig.tar.* >/dev/null 2>&1; then
    apt-get source -qq --download-only "${source}" >"${source}.fetch.log" 2>&1 || true
  fi
  # No tarball is an answer here, not an error that ends the script unheard.
  orig=$(ls "${source}"_*.orig.tar.* 2>/dev/null | head -1 || true)
  if [ -z "${orig}" ]; then
    cat "${source}.fetch.log" >&2
    echo "cannot fetch the source of ${source}" >&2
    exit 1
  fi
  rm -rf "${source}.unpack" && mkdir "${source}.unpack"
  tar -xf "${orig}" -C "${source}.unpack"
  entries=("${source}.unpack"/*)
  if [ "${#entries[@]}" -eq 1 ] && [ -d "${entries[0]}" ]; then
    mv "${entries[0]}" "${source}" && rmdir "${source}.unpack"
  else
    mv "${source}.unpack" "${source}"
  fi
done
# rlottie parses untrusted movies: unpack it with Debian's patches, which
# carry its security fixes.
if [ ! -d rlottie ]; then
  if ! ls rlottie_*.dsc >/dev/null 2>&1; then
    apt-get source -qq --download-only rlottie >/dev/null 2>&1 || true
  fi
  dsc=$(ls rlottie_*.dsc 2>/dev/null | head -1)
  if [ -z "${dsc}" ]; then
    echo "cannot fetch the source of rlottie" >&2
    exit 1
  fi
  rm -rf rlottie.unpack
  dpkg-source -q -x "${dsc}" rlottie.unpack >/dev/null
  mv rlottie.unpack rlottie
fi
echo "${cache}"
