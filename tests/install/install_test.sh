#!/usr/bin/env bash
# cmake --install as people use it, into temporary prefixes:
#   1. this build under a user prefix: the installed vxm starts and renders,
#      the docs are all there, and melt, by the one line the install prints,
#      plays movies by name through the installed producer with MLT's own
#      modules still there; a second install changes nothing;
#   2. this build beside an MLT installed under a prefix of its own (a copy of
#      the machine's MLT, standing for /usr): the producer joins its modules
#      and its loader dictionary;
#   3. a second build, of the vxm preset, configured against that MLT (the
#      producer installed there) with the first install's line in its
#      environment: it configures, its own producer and data are the ones its
#      folders hold, and its own install works too;
#   4. the uninstalls: nothing is left in the user prefixes, MLT's dictionary
#      comes back byte for byte, or, changed since, keeps its new lines
#      without vxm.
#
# install_test.sh SOURCE_DIR BUILD_DIR MELT
set -euo pipefail
source_dir=$1 build_dir=$2 melt=$3
jobs=${VXM_JOBS:-2}
# The prefixes and logs are made afresh in the build folder each run; the
# second build (3.) stays there between runs, configured afresh each time,
# so that it compiles only what changed since the last run.
work=${build_dir}/install-test
second=${work}/second
clear_work() { find "${work}" -mindepth 1 -maxdepth 1 ! -name second -exec rm -rf {} +; }
mkdir -p "${work}"
clear_work
trap '[ -n "${VXM_KEEP_TEST_FILES:-}" ] || clear_work' EXIT
unset MLT_REPOSITORY MLT_DATA
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
run() {  # run LOG COMMAND...: the command's output in LOG, shown when it fails
  local log=$1
  shift
  if ! "$@" >"${log}" 2>&1; then
    tail -30 "${log}" >&2
    echo "FAILED: $*" >&2
    exit 1
  fi
}
samples=${source_dir}/samples

# The printed line that names the folder pair, as the install prints it.
printed_line() {
  sed -n 's/^ *\(export MLT_REPOSITORY=.* MLT_DATA=.*\)$/\1/p' "$1"
}

# Frames 0 to 2 of MOVIE from VXM and from melt with the environment's MLT
# folders, by file name (the loader dictionary picks the producer), equal.
same_frames() {
  local vxm=$1 movie=$2 what=$3
  "${vxm}" render "${movie}" --frames 0-2 --out - --pix-fmt rgba -q >"${work}/vxm.rgba" ||
    { fail "${what}: vxm cannot render ${movie}"; return; }
  "${melt}" "${movie}" out=2 -consumer "avformat:${work}/melt.rgba" f=rawvideo vcodec=rawvideo pix_fmt=rgba an=1 \
    >"${work}/melt.log" 2>&1 || true
  if [ ! -s "${work}/melt.rgba" ] || ! cmp -s "${work}/vxm.rgba" "${work}/melt.rgba"; then
    tail -5 "${work}/melt.log" >&2
    fail "${what}: melt's frames of $(basename "${movie}") are not vxm's"
  fi
  rm -f "${work}/vxm.rgba" "${work}/melt.rgba"
}

# Every file of PREFIX but those listed in KEEP (a file of paths), empty when
# the uninstall left nothing.
left_over() {
  local prefix=$1 keep=${2:-/dev/null}
  (cd "${prefix}" && find . -mindepth 1 \( -type f -o -type l \) | sed 's|^\./||' | sort | comm -23 - "${keep}")
}

# A user prefix, checked as a person would use it.
check_user_prefix() {
  local prefix=$1 log=$2 what=$3
  local vxm=${prefix}/bin/vxm line
  "${vxm}" info "${samples}/orbit.vxm" >/dev/null || fail "${what}: the installed vxm does not start"
  for doc in README.md architecture.md module.md vxm-format.md lottie.md mlt.md engine.md framework.md; do
    [ -f "${prefix}/share/doc/importer-vexel/${doc}" ] || fail "${what}: ${doc} is not installed"
  done
  line=$(printed_line "${log}")
  if [ -z "${line}" ]; then
    fail "${what}: the install prints no MLT_REPOSITORY line"
    return
  fi
  (
    failures=0
    eval "${line}"
    same_frames "${vxm}" "${samples}/orbit.vxm" "${what}, .vxm"
    same_frames "${vxm}" "${samples}/nested.json" "${what}, Lottie .json"
    producers=$("${melt}" -query producers 2>/dev/null)
    for p in vxm avformat colour glaxnimate qimage; do
      grep -q "^  - ${p}\$" <<<"${producers}" || fail "${what}: melt has no producer ${p}"
    done
    exit "${failures}"
  ) || failures=$((failures + 1))
}

# 1. This build under a user prefix.
user=${work}/user
run "${work}/install-user.log" cmake --install "${build_dir}" --prefix "${user}"
check_user_prefix "${user}" "${work}/install-user.log" "user prefix"
run "${work}/install-user-again.log" cmake --install "${build_dir}" --prefix "${user}"
grep -q "Up-to-date: ${user}/.*/core/loader.dict" "${work}/install-user-again.log" ||
  fail "a second install wrote the user prefix's loader dictionary again"

# 2. An MLT of its own under a prefix, made of the machine's: links to its
# modules and data, libmltcore.so copied (an MLT installed there, not a
# folder of links an install made) and the loader dictionary copied, and a
# pkg-config file that names its folders.
system_prefix=$(pkg-config --variable=prefix mlt-framework-7)
system_modules=$(pkg-config --variable=moduledir mlt-framework-7)
system_data=$(pkg-config --variable=mltdatadir mlt-framework-7)
mlt=${work}/mlt
modules=${mlt}/${system_modules#"${system_prefix}"/}
data=${mlt}/${system_data#"${system_prefix}"/}
mkdir -p "${modules}" "${data}/core" "${mlt}/pkgconfig"
for f in "${system_modules}"/*.so; do ln -s "${f}" "${modules}/"; done
rm "${modules}/libmltcore.so" && cp "${system_modules}/libmltcore.so" "${modules}/"
for f in "${system_data}"/*; do [ "$(basename "${f}")" = core ] || ln -s "${f}" "${data}/"; done
for f in "${system_data}"/core/*; do ln -s "${f}" "${data}/core/"; done
rm "${data}/core/loader.dict" && cp "${system_data}/core/loader.dict" "${data}/core/"
sed -e "s|^prefix=.*|prefix=${mlt}|" -e "s|^moduledir=.*|moduledir=${modules}|" -e "s|^mltdatadir=.*|mltdatadir=${data}|" \
  "$(pkg-config --variable=pcfiledir mlt-framework-7)/mlt-framework-7.pc" >"${mlt}/pkgconfig/mlt-framework-7.pc"
(cd "${mlt}" && find . -mindepth 1 \( -type f -o -type l \) | sed 's|^\./||' | sort) >"${work}/mlt-files"
cp "${data}/core/loader.dict" "${work}/loader.dict.packaged"

run "${work}/install-mlt.log" cmake --install "${build_dir}" --prefix "${mlt}"
[ -f "${modules}/libmltvxm.so" ] && [ -f "${modules}/importer-vexel/ImporterVexel.so" ] ||
  fail "beside MLT: the producer is not among MLT's modules"
grep -q "^ *\*\.json=glaxnimate becomes \*\.json=vxm,glaxnimate" "${work}/install-mlt.log" ||
  fail "beside MLT: the install does not say what it changes in the loader dictionary"
[ "$(head -1 "${data}/core/loader.dict")" = "*.vxm=vxm" ] || fail "beside MLT: the dictionary does not start with vxm"
[ -z "$(printed_line "${work}/install-mlt.log")" ] || fail "beside MLT: the install asks for MLT_REPOSITORY"
(
  failures=0
  export MLT_REPOSITORY=${modules} MLT_DATA=${data}
  same_frames "${mlt}/bin/vxm" "${samples}/orbit.vxm" "beside MLT, .vxm"
  exit "${failures}"
) || failures=$((failures + 1))

# 3. A second build, of the vxm preset, against that MLT, with the user
# prefix's line in its environment.
rm -f "${second}/CMakeCache.txt"
(
  eval "$(printed_line "${work}/install-user.log")"
  export PKG_CONFIG_PATH=${mlt}/pkgconfig
  run "${work}/second-configure.log" cmake --preset vxm -S "${source_dir}" -B "${second}"
  run "${work}/second-build.log" cmake --build "${second}" -j "${jobs}"
)
repository=${second}/mlt/repository
[ -f "${repository}/libmltvxm.so" ] && [ ! -L "${repository}/libmltvxm.so" ] ||
  fail "second build: its repository's producer is not its own"
[ -d "${second}/mlt/data/vxm" ] && [ ! -L "${second}/mlt/data/vxm" ] ||
  fail "second build: its data folder's vxm folder is not its own"
[ "$(grep -c '^\*\.vxm=' "${second}/mlt/data/core/loader.dict")" = 1 ] ||
  fail "second build: its loader dictionary names *.vxm more than once"
(
  failures=0
  export MLT_REPOSITORY=${repository} MLT_DATA=${second}/mlt/data
  same_frames "${second}/bin/vxm" "${samples}/orbit.vxm" "second build"
  exit "${failures}"
) || failures=$((failures + 1))
user2=${work}/user2
run "${work}/install-user2.log" cmake --install "${second}" --prefix "${user2}"
check_user_prefix "${user2}" "${work}/install-user2.log" "second build's user prefix"

# 4. The uninstalls.
for prefix in "${user}" "${user2}"; do
  run "${work}/uninstall.log" cmake -P "${prefix}/share/importer-vexel/uninstall.cmake"
  [ -z "$(left_over "${prefix}")" ] || fail "the uninstall left in ${prefix}: $(left_over "${prefix}" | head -3)"
done
run "${work}/uninstall-mlt.log" cmake -P "${mlt}/share/importer-vexel/uninstall.cmake"
cmp -s "${data}/core/loader.dict" "${work}/loader.dict.packaged" ||
  fail "beside MLT: the uninstall did not put the dictionary back"
[ -z "$(left_over "${mlt}" "${work}/mlt-files")" ] ||
  fail "beside MLT: the uninstall left $(left_over "${mlt}" "${work}/mlt-files" | head -3)"
# An update of MLT's data package since the install: its new line stays, vxm
# goes from every line.
run "${work}/install-mlt-again.log" cmake --install "${build_dir}" --prefix "${mlt}"
{ cat "${data}/core/loader.dict"; echo "*.new=qimage"; } >"${work}/updated" && cp "${work}/updated" "${data}/core/loader.dict"
run "${work}/uninstall-mlt-again.log" cmake -P "${mlt}/share/importer-vexel/uninstall.cmake"
if grep -q "vxm" "${data}/core/loader.dict" || ! grep -q '^\*\.new=qimage$' "${data}/core/loader.dict" ||
   ! grep -q '^\*\.json=glaxnimate$' "${data}/core/loader.dict"; then
  fail "beside MLT, updated since: the uninstall did not take vxm out of the dictionary alone"
fi

[ "${failures}" -eq 0 ] || { echo "${failures} failures" >&2; exit 1; }
echo "install tests passed"
