#!/usr/bin/env bash
# Cross-compiles, once, the libraries the Windows build needs that Debian does
# not ship for Windows: Boost.Thread, pixman, cairo (image surfaces only),
# libyuv, zlib and libzip, as static libraries in the dependency cache's
# prefix, and rlottie (scripts/build-rlottie.sh). A later run finds them there
# and builds nothing. VXM_JOBS sets the jobs (default: one a core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=$(bash "${here}/scripts/install-windows-deps.sh" | tail -1)
# One build at a time in the cache: a second one waits for the first, then
# finds its libraries and builds nothing.
exec 8>"${cache}/build.lock"
if ! flock -n 8; then
  echo "== waiting for another build of the Windows dependencies in ${cache}" >&2
  flock 8
fi
prefix=${cache}/prefix
src=${cache}/src
host=x86_64-w64-mingw32
jobs=${VXM_JOBS:-$(nproc)}
mkdir -p "${prefix}/lib" "${prefix}/include" "${cache}/build"
log=${cache}/build/build.log
: > "${log}"
# Runs a build step with its output in the log, shown only when it fails.
quiet() {
  if ! "$@" >>"${log}" 2>&1; then
    tail -40 "${log}" >&2
    echo "failed: $*" >&2
    exit 1
  fi
}
export PKG_CONFIG_LIBDIR="${prefix}/lib/pkgconfig"
export PKG_CONFIG_PATH=""

# Boost.Thread's Windows sources against Debian's Boost headers (and only those).
if [ ! -f "${prefix}/lib/libboost_thread.a" ]; then
  echo "== Boost.Thread for Windows"
  mkdir -p "${cache}/boost-include" "${cache}/build/boost_thread"
  ln -sfn /usr/include/boost "${cache}/boost-include/boost"
  objects=()
  for f in win32/thread.cpp win32/thread_primitives.cpp win32/tss_pe.cpp future.cpp; do
    o="${cache}/build/boost_thread/$(basename "${f}" .cpp).o"
    quiet ${host}-g++-posix -std=c++17 -O2 -DBOOST_THREAD_BUILD_LIB -DBOOST_THREAD_USE_LIB -DBOOST_THREAD_WIN32 \
      -I"${cache}/boost-include" -c "${src}/boost1.74/libs/thread/src/${f}" -o "${o}"
    objects+=("${o}")
  done
  quiet ${host}-ar rcs "${prefix}/lib/libboost_thread.a.tmp" "${objects[@]}"
  mv "${prefix}/lib/libboost_thread.a.tmp" "${prefix}/lib/libboost_thread.a"
fi

# zlib, for .tgs files and for libzip.
if [ ! -f "${prefix}/lib/libz.a" ]; then
  echo "== zlib for Windows"
  # Debian's tarball has no win32 folder: zlib's own configure, which builds
  # in its source folder, on a copy.
  rm -rf "${cache}/build/zlib" && cp -r "${src}/zlib" "${cache}/build/zlib"
  (cd "${cache}/build/zlib" &&
    quiet env CHOST=${host} CC=${host}-gcc-posix AR=${host}-ar RANLIB=${host}-ranlib CFLAGS=-O2 \
      ./configure --static --prefix="${prefix}" &&
    quiet make -j "${jobs}" libz.a)
  cp "${cache}/build/zlib/zlib.h" "${cache}/build/zlib/zconf.h" "${prefix}/include/"
  cp "${cache}/build/zlib/libz.a" "${prefix}/lib/"
fi

# libzip, for dotLottie files: stored and deflated entries (zlib) only, no
# encryption. The stamp names that configuration.
libzip_config="static, deflate only, no encryption"
libzip_stamp="${prefix}/lib/libzip.stamp"
if [ ! -f "${prefix}/lib/libzip.a" ] || [ "$(cat "${libzip_stamp}" 2>/dev/null)" != "${libzip_config}" ]; then
  echo "== libzip for Windows"
  rm -rf "${cache}/build/libzip"
  quiet cmake -S "${src}/libzip" -B "${cache}/build/libzip" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="${here}/cmake/toolchain-mingw64.cmake" -DVXM_DEPS_CACHE="$(dirname "${cache}")" \
    -DCMAKE_INSTALL_PREFIX="${prefix}" -DBUILD_SHARED_LIBS=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DZLIB_INCLUDE_DIR="${prefix}/include" -DZLIB_LIBRARY="${prefix}/lib/libz.a"
  quiet ninja -C "${cache}/build/libzip" -j "${jobs}" install
  echo "${libzip_config}" > "${libzip_stamp}"
fi

cross_file=${cache}/build/meson-cross.txt
cat > "${cross_file}" <<CROSS
[binaries]
c = '${host}-gcc-posix'
cpp = '${host}-g++-posix'
ar = '${host}-ar'
strip = '${host}-strip'
windres = '${host}-windres'
pkgconfig = 'pkg-config'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS

if [ ! -f "${prefix}/lib/libpixman-1.a" ]; then
  echo "== pixman for Windows"
  rm -rf "${cache}/build/pixman"
  quiet meson setup "${cache}/build/pixman" "${src}/pixman" --cross-file "${cross_file}" --prefix "${prefix}" \
    --libdir lib --default-library static --buildtype release -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled \
    -Dopenmp=disabled
  quiet ninja -C "${cache}/build/pixman" -j "${jobs}" install
fi

if [ ! -f "${prefix}/lib/libcairo.a" ]; then
  echo "== cairo for Windows (image surfaces)"
  rm -rf "${cache}/build/cairo" && mkdir -p "${cache}/build/cairo"
  (cd "${cache}/build/cairo" &&
    quiet "${src}/cairo/configure" --host=${host} --prefix="${prefix}" --enable-static --disable-shared \
      --disable-xlib --disable-xcb --disable-xlib-xrender --disable-ft --disable-fc --disable-png \
      --disable-svg --disable-pdf --disable-ps --disable-script --disable-interpreter --disable-gobject \
      --disable-trace --disable-win32 --disable-win32-font --disable-egl --disable-glx --disable-wgl \
      --disable-full-testing --disable-valgrind --disable-symbol-lookup \
      CC=${host}-gcc-posix CFLAGS="-O2 -DCAIRO_WIN32_STATIC_BUILD -DCAIRO_HAS_UTF8_TO_UTF16=1" &&
    quiet make -j "${jobs}" -C src && quiet make -C src install)
fi

if [ ! -f "${prefix}/lib/libyuv.a" ]; then
  echo "== libyuv for Windows"
  rm -rf "${cache}/build/libyuv"
  quiet cmake -S "${src}/libyuv" -B "${cache}/build/libyuv" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="${here}/cmake/toolchain-mingw64.cmake" -DCMAKE_INSTALL_PREFIX="${prefix}"
  quiet ninja -C "${cache}/build/libyuv" -j "${jobs}" yuv
  cp "${cache}/build/libyuv/libyuv.a" "${prefix}/lib/"
  cp -r "${src}/libyuv/include/." "${prefix}/include/"
fi
# rlottie, built as on Linux, with the compilers and flags that the windows
# preset's configure passes the same script, which then finds this build.
bash "${here}/scripts/build-rlottie.sh" --cc ${host}-gcc-posix --cxx ${host}-g++-posix \
  --toolchain "${here}/cmake/toolchain-mingw64.cmake" >/dev/null
# Wine makes its prefix on first start; do it here rather than in a test.
wineprefix="${cache}/../wineprefix"
# Its exit status says little; the prefix's registry file says it worked.
if [ ! -f "${wineprefix}/system.reg" ]; then
  WINEDEBUG=-all WINEPREFIX="${wineprefix}" /usr/lib/wine/wine64 wineboot -i >>"${log}" 2>&1 || true
  # The registry files are written when the wine server ends.
  WINEPREFIX="${wineprefix}" /usr/lib/wine/wineserver -w >>"${log}" 2>&1 || true
  if [ ! -f "${wineprefix}/system.reg" ]; then
    tail -40 "${log}" >&2
    echo "failed: wine made no prefix in ${wineprefix}" >&2
    exit 1
  fi
fi
echo "${prefix}"
