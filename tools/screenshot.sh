#!/usr/bin/env bash
# Starts the desk program under Xvfb on a sample database of its own, logs
# the sample administrator in with xdotool and captures the login window and
# the main window as PNG files (ImageMagick's import).
#
#   tools/screenshot.sh [BUILD_DIR] [OUT_DIR]
#
# Needs: xvfb, xdotool, imagemagick (Debian packages of the same names).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-$PWD/screenshots}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'kill "${app:-0}" "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
password="shot-$RANDOM$RANDOM"
"$build/tools/ovsetup" create "$work/data" --sample --password "$password" --register >/dev/null

export DISPLAY=":$((90 + RANDOM % 100))"
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp &
xvfb=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

unset QT_QPA_PLATFORM
"$build/desk/shell/Orvane" &
app=$!

wait_for() { # window title prefix
  for _ in $(seq 100); do
    id=$(xdotool search --name "^$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window '$1'" >&2; return 1
}

login=$(wait_for "Orvane 3.3 Login")
sleep 0.5
import -window root "$out/login.png"
xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus "$login"
xdotool type --delay 20 "$password"
xdotool key Return
main=$(wait_for "Orvane 3.3  \[")
sleep 1
import -window root "$out/main.png"
echo "caption: $(xdotool getwindowname "$main")"
sqlite3 "$work/data/orvane3.mdb" "SELECT UserName, SessionId FROM Logins" 2>/dev/null | sed 's/^/Logins: /' || true
echo "screenshots: $out/login.png $out/main.png"
