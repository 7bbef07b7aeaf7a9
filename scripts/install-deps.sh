#!/usr/bin/env bash
# Installs every Debian 12 package the editor, its tests and its benchmarks need.
# Runs as root, or through sudo when not root. Returns at once when everything is installed.
# When another package manager run holds apt's or dpkg's lock, waits for it (up to
# TAV_APT_LOCK_TIMEOUT seconds, 600 by default) instead of failing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3 clang-format
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-svg-dev
  libgl-dev libxkbcommon-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs
  libharfbuzz-dev libicu-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-ipafont fonts-ipaexfont fonts-noto-cjk
  xvfb xauth
  qt6-translations-l10n at-spi2-core python3-pyatspi dbus-daemon shared-mime-info desktop-file-utils
  clang libclang-rt-14-dev
  cups cups-client printer-driver-cups-pdf poppler-utils
)

# One query for all packages: "name status" for each known one; unknown ones are missing.
declare -A installed=()
while read -r name status; do
  [ "$status" = "ii" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
timeout=${TAV_APT_LOCK_TIMEOUT:-600}

# Runs apt-get with the dpkg lock wait on; the lists lock of `apt-get update` and the archive
# lock are not covered by that option, so a run refused for a lock is repeated until the time
# is up.
apt_get() {
  local deadline=$((SECONDS + timeout)) log rc
  log=$(mktemp)
  while :; do
    rc=0
    "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout="$timeout" "$@" 2>"$log" || rc=$?
    cat "$log" >&2
    if [ $rc -eq 0 ] || ! grep -qE 'Could not get lock|Unable to lock|Unable to acquire' "$log" ||
       [ $SECONDS -ge $deadline ]; then
      rm -f "$log"
      return $rc
    fi
    echo "install-deps: another package manager run holds a lock; waiting..." >&2
    sleep 5
  done
}

echo "install-deps: installing ${missing[*]}"
apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
