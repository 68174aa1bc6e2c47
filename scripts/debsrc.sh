# Debian source packages without touching the machine's apt configuration:
# a private sources list mirrors the machine's own "deb" entries as
# "deb-src", with private package lists. Sourced by deps.sh.

# DEBSRC_SUITE names a newer release (trixie) for the few libraries whose
# machine's release is too old; its lists are kept apart, so the other
# libraries never move to that release.
# Set for one call (DEBSRC_SUITE=trixie debsrc_fetch opencv); every
# function below picks its lists by it.
DEBSRC_SUITE="${DEBSRC_SUITE:-}"
debsrc_select() {
  APT_DIR="$DEPS/apt${DEBSRC_SUITE:+-$DEBSRC_SUITE}"
  APT_OPTS=(
    -o "Dir::Etc::SourceList=$APT_DIR/sources.list"
    -o "Dir::Etc::SourceParts=$APT_DIR/sources.list.d"
    -o "Dir::State::Lists=$APT_DIR/lists"
    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
  )
}
debsrc_select

# The machine's release as its apt configuration names it.
debsrc_machine_suite() {
  . /etc/os-release && echo "$VERSION_CODENAME"
}

# The targets' libraries are built side by side (setup.sh): one updates
# the lists, the others wait for it and find them fresh.
debsrc_update() {
  local lock
  debsrc_select
  mkdir -p "$APT_DIR"
  exec {lock}>"$APT_DIR.lock"
  flock "$lock"
  debsrc_refresh
  exec {lock}>&-
}

debsrc_refresh() {
  [ -n "$(find "$APT_DIR/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null)" ] && return
  mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial"
  rm -f "$APT_DIR/sources.list.d/"*
  : >"$APT_DIR/sources.list"
  local f swap=""
  # Suites named after the machine's release (bookworm, bookworm-updates,
  # bookworm-security) become the same suites of DEBSRC_SUITE.
  [ -n "$DEBSRC_SUITE" ] && swap="s/\b$(debsrc_machine_suite)\b/$DEBSRC_SUITE/g"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" | sed "$swap" >>"$APT_DIR/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" | sed "$swap" >"$APT_DIR/sources.list.d/$(basename "$f")"
  done
  apt-get "${APT_OPTS[@]}" update -qq
}

# Versions of the source package the archive offers, newest first.
debsrc_versions() {
  debsrc_update
  apt-cache "${APT_OPTS[@]}" showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -ruV
}

debsrc_version() {
  debsrc_versions "$1" | head -1
}

# Fetches and unpacks a source package into the current folder. A mirror
# may list a security update whose source it does not serve: the next
# older version is taken then.
debsrc_fetch() {
  local v log
  debsrc_select
  log="$(mktemp)"
  for v in $(debsrc_versions "$1"); do
    if apt-get "${APT_OPTS[@]}" source -qq "$1=$v" >"$log" 2>&1 || debsrc_unpack "$1" "$v" >>"$log" 2>&1; then
      rm -f "$log"
      return 0
    fi
  done
  grep -v -e unsandboxed -e '^dpkg-source: info' "$log" >&2 || true
  rm -f "$log"
  return 1
}

# A mirror may serve a version's tarballs but not its .dsc, without which
# apt-get source stops: the tarballs are checked against the sums the
# package lists give, unpacked as dpkg-source would (the upstream tarball,
# then debian/ and its patches), leaving out extra upstream components.
# The address list is asked for from / because apt leaves out the files
# a failed fetch already put here.
debsrc_unpack() {
  local pkg="$1" v="$2" uri name sum upstream="" debian="" dir
  while read -r uri name _ sum; do
    case "$name" in
      *.dsc | *.orig-*.tar.*) continue ;;
      *.orig.tar.*) upstream="$name" ;;
      *.debian.tar.*) debian="$name" ;;
      *) continue ;;
    esac
    [ -f "$name" ] || curl -fsS -o "$name" "${uri//\'/}" || return 1
    [ "$(sha256sum "$name" | cut -d' ' -f1)" = "${sum#SHA256:}" ] || { echo "debsrc: $name does not match its sum" >&2; return 1; }
  done < <(cd / && apt-get "${APT_OPTS[@]}" source --print-uris -qq "$pkg=$v")
  [ -n "$upstream" ] && [ -n "$debian" ] || { echo "debsrc: $pkg $v has no source tarballs" >&2; return 1; }
  dir="$pkg-${v%%-*}"
  dir="${dir#*:}"
  mkdir "$dir"
  tar -xf "$upstream" -C "$dir" --strip-components=1 || return 1
  tar -xf "$debian" -C "$dir" || return 1
  [ -f "$dir/debian/patches/series" ] || return 0
  local patch
  for patch in $(sed 's/#.*//' "$dir/debian/patches/series"); do
    patch -d "$dir" -p1 -s <"$dir/debian/patches/$patch" || { echo "debsrc: $patch does not apply" >&2; return 1; }
  done
}
