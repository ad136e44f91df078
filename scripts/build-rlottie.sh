#!/usr/bin/env bash
# Builds rlottie the one way every platform uses: Debian's source package with
# Debian's patches, then the project's own patches
# (outside/vexelplayer/rlottie-patches/, applied in name order), as a static,
# position-independent library with exceptions and unwind tables, rasterising
# a frame's paths on its pool of threads (which the engine sizes and stops),
# its pictures decoded inside it (no loader module).
#
#   build-rlottie.sh --cc CC --cxx CXX [--flags FLAGS] [--toolchain FILE] [--cache ROOT]
#
# FLAGS are added to the C and C++ compilers' (a sanitizer's, for example).
# The library is cached under ROOT/rlottie/ (default: VXM_DEPS_CACHE, else
# ~/.cache/importer-vexel), in a folder keyed by everything that changes it;
# a later run finds it there and builds nothing, and two runs for one key
# never build at once. Prints that folder (include/, lib/librlottie.a) last.
# VXM_JOBS sets the build's jobs (default: one a core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "${here}/scripts/debian-source.sh"

cc="" cxx="" flags="" toolchain=""
root=${VXM_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/importer-vexel}
while [ $# -gt 0 ]; do
  # --name VALUE or --name=VALUE, which keeps an empty VALUE whole.
  if [[ $1 == --*=* ]]; then
    name=${1%%=*} value=${1#*=}
    shift
  else
    name=$1 value=${2-}
    shift $(($# > 1 ? 2 : 1))
  fi
  case ${name} in
    --cc) cc=${value} ;;
    --cxx) cxx=${value} ;;
    --flags) flags=${value} ;;
    --toolchain) toolchain=${value} ;;
    --cache) root=${value} ;;
    *) echo "build-rlottie.sh: unknown argument ${name}" >&2; exit 2 ;;
  esac
done
if [ -z "${cc}" ] || [ -z "${cxx}" ]; then
  echo "build-rlottie.sh: --cc and --cxx are required" >&2
  exit 2
fi
cc=$(command -v "${cc}") && cxx=$(command -v "${cxx}") || { echo "build-rlottie.sh: no compiler ${cc} ${cxx}" >&2; exit 1; }
read -ra words <<<"${flags}"
flags="${words[*]:-}"
patches=$(find "${here}/outside/vexelplayer/rlottie-patches" -name '*.patch' | LC_ALL=C sort)
cache=${root}/rlottie
mkdir -p "${cache}"

# The source, fetched once for every key.
dsc=$(
  exec 9>"${cache}/source.lock"
  flock 9
  debian_source_fetch rlottie "${cache}/source"
)

# Everything the library depends on but the build tools, in words, and the
# key as its digest: the source version, Debian's headers built into it,
# the patches, this recipe, the compilers, their flags and the target.
target=$("${cxx}" -dumpmachine)
key_text=$(
  echo "source $(basename "${dsc}") $(sha256sum <"${dsc}" | cut -c1-64)"
  dpkg-query -W -f='header ${Package} ${Version}\n' rapidjson-dev libstb-dev
  for p in ${patches}; do echo "patch $(basename "${p}") $(sha256sum <"${p}" | cut -c1-64)"; done
  echo "recipe $(sha256sum <"$0" | cut -c1-64)"
  echo "cc ${cc} $("${cc}" --version | head -1)"
  echo "cxx ${cxx} $("${cxx}" --version | head -1)"
  echo "target ${target}"
  echo "flags ${flags}"
  [ -z "${toolchain}" ] || echo "toolchain $(sha256sum <"${toolchain}" | cut -c1-64)"
)
version=$(basename "${dsc}" .dsc)
entry=${cache}/${version#rlottie_}-$(basename "${cxx}")-$(echo "${key_text}" | sha256sum | cut -c1-16)

exec 9>"${entry}.lock"
flock 9
if [ -f "${entry}/lib/librlottie.a" ]; then
  echo "${entry}"
  exit 0
fi

echo "== rlottie: building $(basename "${entry}") (once)" >&2
work=$(mktemp -d "${entry}.build.XXXXXX")
trap 'rm -rf "${work}"' EXIT
log=${work}/build.log
quiet() {
  if ! "$@" >>"${log}" 2>&1; then
    tail -40 "${log}" >&2
    echo "failed: $*" >&2
    exit 1
  fi
}
debian_source_unpack_patched "${dsc}" "${work}/src"
for p in ${patches}; do
  quiet patch -d "${work}/src" -p1 --batch --forward -i "${p}"
done

# Debian's rapidjson and stb headers, and no other header of /usr/include,
# which a cross compiler must not see.
mkdir -p "${work}/headers"
ln -s /usr/include/rapidjson "${work}/headers/rapidjson"
ln -s /usr/include/stb "${work}/headers/stb"
# As Debian builds it: optimised with debugging information, rlottie's own
# assertions kept, rapidjson's silenced (they fire on unexpected input).
# LOT_BUILD: the library's own header declares what it defines.
base="-O2 -g -DRAPIDJSON_ASSERT=\\(void\\) -DLOT_BUILD -I${work}/headers"
# Debian's hardening, where a sanitizer does not check the same.
cxx_only=""
case ${target} in
  # mingw's headers lack the ulong that one of Debian's patches uses.
  *mingw*) cxx_only="-Dulong=uint64_t -include cstdint" ;;
  *) [[ " ${flags}" == *" -fsanitize="* ]] || base="${base} -fstack-protector-strong -D_FORTIFY_SOURCE=2" ;;
esac
# UBSan in rlottie's sources but for one check in a header that is not ours:
# rapidjson (Debian's, compiled into rlottie's parser) adds to its stack's
# null top before the first push, which clang reports (pointer-overflow) and
# every compiler turns into the plain sum; gcc does not report it. rlottie's
# own faults of the kind are patches (arena-adds-to-null,
# callbacks-called-through-wrong-types).
if [[ " ${flags}" == *" -fsanitize="*undefined* ]] && [[ "$("${cxx}" --version)" == *clang* ]]; then
  printf '[pointer-overflow]\nsrc:*/rapidjson/*\n' >"${work}/ubsan-ignore.txt"
  base="${base} -fsanitize-ignorelist=${work}/ubsan-ignore.txt"
fi
# rlottie's rasteriser threads would be joined after Windows has ended them
# at exit, and the engine draws on one thread anyway.
configure=(-S "${work}/src" -B "${work}/build" -G Ninja -DCMAKE_BUILD_TYPE=None
  -DCMAKE_C_COMPILER="${cc}" -DCMAKE_CXX_COMPILER="${cxx}"
  -DCMAKE_C_FLAGS="${base} ${flags}" -DCMAKE_CXX_FLAGS="${base} ${cxx_only} ${flags}"
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON
  -DLOTTIE_MODULE=OFF -DLOTTIE_THREAD=ON -DLOTTIE_TEST=OFF)
[ -z "${toolchain}" ] || configure+=(-DCMAKE_TOOLCHAIN_FILE="${toolchain}")
quiet cmake "${configure[@]}"
quiet ninja -C "${work}/build" -j "${VXM_JOBS:-$(nproc)}" rlottie

# The finished folder appears whole, or not at all.
mkdir -p "${work}/entry/include" "${work}/entry/lib"
cp "${work}/src/inc/"rlottie*.h "${work}/entry/include/"
cp "${work}/build/librlottie.a" "${work}/entry/lib/"
echo "${key_text}" >"${work}/entry/key.txt"
cp "${log}" "${work}/entry/build.log"
rm -rf "${entry}"
mv "${work}/entry" "${entry}"
echo "${entry}"
