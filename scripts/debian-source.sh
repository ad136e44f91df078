# Sourced by the scripts that build Debian source packages themselves:
# source entries made from the machine's own apt configuration, and fetching
# and unpacking one source package. Nothing here runs when it is sourced.

# Adds deb-src entries made from the machine's own binary entries when apt
# has none, then refreshes apt's lists. Needs root (or sudo) only then.
debian_source_entries() {
  grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/ && return 0
  local sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo_cmd tee /etc/apt/sources.list.d/vxm-deb-src.sources >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $sudo_cmd tee /etc/apt/sources.list.d/vxm-deb-src.list >/dev/null
  fi
  $sudo_cmd apt-get update -qq
}

# Fetches the source package $1 (its .dsc and tarballs) into the folder $2,
# unless a .dsc of it is there already; prints the .dsc's path.
debian_source_fetch() {
  local package=$1 folder=$2 dsc
  mkdir -p "${folder}"
  if ! ls "${folder}/${package}"_*.dsc >/dev/null 2>&1; then
    # apt-get may complain and still have fetched everything: its output is
    # shown only when the .dsc is missing.
    (cd "${folder}" && apt-get source -qq --download-only "${package}") >"${folder}/${package}.fetch.log" 2>&1 || true
  fi
  dsc=$(ls "${folder}/${package}"_*.dsc 2>/dev/null | head -1 || true)
  if [ -z "${dsc}" ]; then
    cat "${folder}/${package}.fetch.log" >&2
    echo "cannot fetch the source of ${package} (are there deb-src entries? scripts/install-deps.sh adds them)" >&2
    return 1
  fi
  echo "${dsc}"
}

# Unpacks the upstream tarball of the source package $1, fetched into the
# folder $2, into $2/$1, once, without Debian's patches.
debian_source_unpack_upstream() {
  local package=$1 folder=$2 orig entries
  [ -d "${folder}/${package}" ] && return 0
  debian_source_fetch "${package}" "${folder}" >/dev/null
  orig=$(ls "${folder}/${package}"_*.orig.tar.* 2>/dev/null | head -1 || true)
  if [ -z "${orig}" ]; then
    echo "no upstream tarball of ${package} in ${folder}" >&2
    return 1
  fi
  rm -rf "${folder}/${package}.unpack" && mkdir "${folder}/${package}.unpack"
  tar -xf "${orig}" -C "${folder}/${package}.unpack"
  entries=("${folder}/${package}.unpack"/*)
  if [ "${#entries[@]}" -eq 1 ] && [ -d "${entries[0]}" ]; then
    mv "${entries[0]}" "${folder}/${package}" && rmdir "${folder}/${package}.unpack"
  else
    mv "${folder}/${package}.unpack" "${folder}/${package}"
  fi
}

# dpkg-source checks the .dsc's signature with the uploader's key, which a
# machine without Debian's developer keyring lacks: gpgv then says "Can't
# check signature: No public key" on every unpack. The files are checked
# anyway: apt fetched them against the archive's signed index, and
# dpkg-source checks each against the .dsc's checksums.
debian_source_signature_note="(gpgv's \"Can't check signature\" above only says that this machine has no key of the\
 uploader's: apt checked these files against the archive's signed index when it fetched them, and dpkg-source\
 checks them against the .dsc's checksums)"

# Unpacks the source package whose .dsc is $1 into the new folder $2, with
# Debian's patches applied (they carry its security fixes); quiet but for a
# failure, whose output is shown with the note above where gpgv spoke.
debian_source_unpack_patched() {
  local dsc=$1 target=$2 output
  rm -rf "${target}.unpack"
  if ! output=$(dpkg-source -q -x "${dsc}" "${target}.unpack" 2>&1); then
    rm -rf "${target}.unpack"
    echo "${output}" >&2
    if grep -q "^gpgv:" <<<"${output}"; then echo "${debian_source_signature_note}" >&2; fi
    echo "dpkg-source cannot unpack ${dsc}" >&2
    return 1
  fi
  mv "${target}.unpack" "${target}"
}
