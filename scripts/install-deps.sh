#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the programs
# need. Safe to run twice: apt-get skips what is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-charts-dev qt6-qpa-plugins libgl-dev
  libsqlite3-dev sqlite3
  libsodium-dev
  libcurl4-openssl-dev
  libgmime-3.0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick poppler-utils
  fonts-liberation
  python3 python3-aiosmtpd dovecot-imapd
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q "${missing[@]}"
