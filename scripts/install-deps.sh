#!/usr/bin/env bash
# Installs every Debian package that the build, the programs and the tests need.
# Quick when everything is present already: apt is only asked when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git clang
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools libqt5svg5-dev libqt5sql5-sqlite fonts-dejavu-core fonts-open-sans shared-mime-info
  libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev libtiff-dev
  libexiv2-dev exiv2 liblcms2-dev libraw-dev liblensfun-dev libglib2.0-dev
  libsqlite3-dev libjsoncpp-dev qtkeychain-qt5-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libopencv-dev opencv-data
  fonts-open-sans fonts-liberation2 qttranslations5-l10n xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
  else
    SUDO=
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
