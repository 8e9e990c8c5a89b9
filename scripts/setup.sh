#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev qt6-svg-dev libqt6svg6 libgl-dev
  libsdl2-dev libarchive-dev libssl-dev libheif-dev
  libx11-dev libxtst-dev libxfixes-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsimdjson-dev
  xvfb xauth openbox x11-utils
  libicu-dev dbus-daemon
  zsh fonts-dejavu-core fonts-noto-core
  python3 python3-venv git
  fonts-inter fonts-material-design-icons-iconfont
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
