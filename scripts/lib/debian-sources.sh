# shellcheck shell=bash
# Debian source packages through a private apt state, for the scripts that build libraries
# from them (scripts/libraries for the native program, scripts/web for wasm). Source this
# file after setting `root` (the project's folder), `cache` (the caller's cache folder) and a
# `say` function for messages.
#
# The source lists live in $cache/apt, so the system's own lists are untouched; apt checks
# every source against the archive's signed indices. Sources are extracted once into
# $cache/src/PACKAGE-VERSION.

apt_dir="$cache/apt"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")

apt_private_update() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  cat > "$apt_dir/sources.list" <<SOURCES
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
SOURCES
  # Refreshed once a day at most; a failed refresh keeps the lists there were.
  if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null)" ]; then
    apt-get "${apt_opts[@]}" update -qq >&2 || say "cannot refresh the source lists"
  fi
}

# The newest version of a source package in the private lists (empty when unknown).
source_version() {
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null |
    awk '/^Version:/ {print $2}' | sort -V | tail -1 || true
}

# Moves the one folder that $1.tmp holds to $1 and marks it complete.
_settle_tree() {
  local dir=$1 tree
  tree=$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
  mv "$tree" "$dir"
  rm -rf "$dir.tmp"
  touch "$dir/.done"
}

# Extracts source package $1 at version $2 into $cache/src/$1-$2; prints that folder.
fetch_source() {
  local pkg=$1 version=$2 dir="$cache/src/$1-$2"
  if [ ! -f "$dir/.done" ]; then
    rm -rf "$dir" "$dir.tmp"
    mkdir -p "$dir.tmp"
    (cd "$dir.tmp" && apt-get "${apt_opts[@]}" source -qq "$pkg=$version" > ../"$pkg.fetch.log" 2>&1) ||
      { say "apt-get source $pkg=$version failed: see $cache/src/$pkg.fetch.log"; return 1; }
    _settle_tree "$dir"
  fi
  echo "$dir"
}

# Recast/Detour from the checked tarball, when its source package cannot be had.
fetch_recast_tarball() {
  local tarball="$root/../shared/third_party/recastnavigation-e75adf8.tar.gz"
  local dir="$cache/src/recastnavigation-e75adf8"
  # (An older extraction kept only one of the two folders: take the tarball again.)
  if [ ! -f "$dir/.done" ] || [ ! -f "$dir/Recast/CMakeLists.txt" ]; then
    [ -f "$tarball" ] && [ -f "$tarball.sha256" ] || { say "no Recast/Detour source"; return 1; }
    local want got
    want=$(awk '{print $1; exit}' "$tarball.sha256")
    got=$(sha256sum "$tarball" | awk '{print $1}')
    if [ "$want" != "$got" ]; then
      say "$tarball does not match its sha256: refusing it"
      return 1
    fi
    rm -rf "$dir" "$dir.tmp"
    mkdir -p "$dir.tmp"
    tar -xzf "$tarball" -C "$dir.tmp"
    # The tarball holds the Recast/ and Detour/ folders themselves, without upstream's
    # top-level CMake file: this one builds them as that one does (its library versions,
    # the system's install folders).
    cat > "$dir.tmp/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.0)
project(RecastNavigation)
set(SOVERSION 1)
set(VERSION 1.0.0)
include(GNUInstallDirs)
add_subdirectory(Detour)
add_subdirectory(Recast)
CMAKE
    mv "$dir.tmp" "$dir"
    touch "$dir/.done"
  fi
  echo "$dir"
}

# Sets source_pkg_version and source_pkg_dir for source package $1: Debian's newest version,
# or for Recast/Detour the checked tarball when Debian's cannot be fetched. Fails when
# there is neither. Call apt_private_update first.
package_source() {
  local pkg=$1
  source_pkg_version=$(source_version "$pkg")
  source_pkg_dir=
  if [ -n "$source_pkg_version" ]; then
    source_pkg_dir=$(fetch_source "$pkg" "$source_pkg_version") || source_pkg_dir=
  fi
  if [ -z "$source_pkg_dir" ]; then
    if [ "$pkg" != recastnavigation ]; then
      say "cannot fetch the source of $pkg"
      return 1
    fi
    source_pkg_version=e75adf8
    source_pkg_dir=$(fetch_recast_tarball) || return 1
  fi
}
