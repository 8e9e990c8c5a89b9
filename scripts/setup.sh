#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
# With --with-test-emulators it also installs real emulators (Dolphin, mGBA, and RetroArch with its NES
# core) for tests that start real emulators.
set -euo pipefail
with_test_emulators=0
for argument in "$@"; do
  case "$argument" in
    --with-test-emulators) with_test_emulators=1 ;;
    *) echo "usage: $0 [--with-test-emulators]" >&2; exit 2 ;;
  esac
done
packages=(
  cmake ninja-build g++ pkg-config clang-format ccache
  # clang and its fuzzer runtime: the fuzz targets (scripts/fuzz.sh).
  clang libclang-rt-dev
  qt6-base-dev qt6-svg-dev libqt6svg6 libgl-dev qt6-image-formats-plugins
  # The toolkit's own texts (the file dialog's labels and columns) in the program's languages.
  qt6-translations-l10n
  libsdl2-dev libarchive-dev libssl-dev libheif-dev
  libx11-dev libxi-dev libxtst-dev libxfixes-dev libxcomposite-dev libcanberra-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsimdjson-dev
  xvfb xauth openbox x11-utils
  libicu-dev dbus-daemon libatspi2.0-dev at-spi2-core
  # zsh: the tests of the search that asks the user's own login shell run a real one.
  zsh fonts-dejavu-core fonts-noto-core
  python3 python3-venv git
  fonts-inter fonts-material-design-icons-iconfont fonts-noto-color-emoji
)
if [ "$with_test_emulators" -eq 1 ]; then
  packages+=(dolphin-emu mgba-qt retroarch libretro-nestopia)
fi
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
