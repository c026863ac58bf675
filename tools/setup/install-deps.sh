#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing (vorbis-tools: oggenc encodes the
# music; xvfb and libx11-dev: the window tests start their own X server and watch it; fonttools: the page's
# font subset, made and checked by the tests too); arguments name more
# packages (make fuzz asks for clang 14 this way).
set -euo pipefail
packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
          libstb-dev nlohmann-json3-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
          desktop-file-utils appstream dpkg-dev clang-format-14 vorbis-tools xvfb libx11-dev fonttools "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Two builds may install at once (a clone's web build beside another's): wait for apt's lock, not fail on it.
lock=(-o DPkg::Lock::Timeout=900)
"${sudo_cmd[@]}" apt-get "${lock[@]}" update -qq || true
"${sudo_cmd[@]}" apt-get "${lock[@]}" install -y -qq "${missing[@]}"
