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
  libcpp-httplib-dev chromium nodejs
)
# npm comes with some builds of nodejs; Debian's own is a package of its own.
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q "${missing[@]}"
fi

# The browser test's driver, playwright-core, at the version the lock file
# holds; it drives Debian's chromium and never downloads a browser.
browser_test="$(cd "$(dirname "$0")/.." && pwd)/tests/weblib/browser"
if [ ! -f "$browser_test/node_modules/playwright-core/package.json" ] \
   || [ "$browser_test/package-lock.json" -nt "$browser_test/node_modules/.package-lock.json" ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix "$browser_test" --no-audit --no-fund --ignore-scripts
fi
