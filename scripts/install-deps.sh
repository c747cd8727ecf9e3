#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need. Safe to run again.
set -euo pipefail
pkgs=(
  g++ cmake ninja-build ccache pkg-config lld clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase libqt6sql6-sqlite
  libfbclient2 firebird3.0-server-core firebird3.0-utils firebird-dev
  libcurl4-openssl-dev libxlsxwriter-dev libsodium-dev zlib1g-dev libxss-dev qt6-translations-l10n
  fonts-wqy-microhei fonts-arphic-uming python3-xlrd python3-openpyxl xvfb xauth poppler-utils
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
