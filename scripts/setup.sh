#!/usr/bin/env bash
# Installs what the build needs from Debian's packages. Idempotent: installs only what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libasio-dev libsqlite3-dev nlohmann-json3-dev liburiparser-dev libplist-dev
  libgoogle-glog-dev libgflags-dev libunwind-dev libcli11-dev libexpected-dev
  libgtest-dev libgmock-dev libbenchmark-dev python3 util-linux
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
