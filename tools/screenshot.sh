#!/usr/bin/env bash
# Starts the desk program under Xvfb on a sample database of its own, logs
# the sample administrator in with xdotool and captures the login window and
# the main window as PNG files (ImageMagick's import).
#
#   tools/screenshot.sh [BUILD_DIR] [OUT_DIR] [items]
#
# With "items" it goes on through the items window: the items listing, an
# item opened from it on every tab, a look-up reaction on a new item, a
# request opened from the item's Current tab with the request's Inventory
# tab, and the item profile printed to PDF (page 1 as profile.png). The
# clicks are at the places the windows open at on a 1280x900 screen.
#
# Needs: xvfb, xdotool, imagemagick (Debian packages of the same names);
# for "items" also openbox (a window manager, for the file dialog) and
# poppler-utils (pdftoppm).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-$PWD/screenshots}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'kill "${app:-0}" "${wm:-0}" "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
password="shot-$RANDOM$RANDOM"
"$build/tools/ovsetup" create "$work/data" --sample --password "$password" --register >/dev/null
scenario="${3:-}"
if [ "$scenario" = items ]; then
  # The profile prints all four detail sections.
  printf '[Inventory]\nShowConnections=1\nShowSubItems=1\nShowHistory=1\nShowCurrent=1\n' \
    >>"$XDG_CONFIG_HOME/ORVANE3.INI"
fi

export DISPLAY=":$((90 + RANDOM % 100))"
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp &
xvfb=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

if [ "$scenario" = items ] && command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
fi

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
[ "$scenario" = items ] || exit 0

# Places are taken from the main window's client area.
origin=$(xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
ox=${origin% *}
oy=${origin#* }
click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; sleep "${3:-0.6}"; }
twice() { xdotool mousemove $((ox + $1)) $((oy + $2)) click --repeat 2 --delay 80 1; sleep 2; }
shot() { import -window root "$out/$1.png"; }
# The items window, which opens right of the listing.
item() { import -window root -crop "610x420+$((ox + 452))+$((oy + 53))" +repage "$out/$1.png"; }

click 73 8 0.5                 # Functions
xdotool key Down Down Right    # Inventory
sleep 0.5
click 252 119 1.5              # List Items...
shot items-listing
click 60 286 0.3               # item 000006, the access point
click 50 89 2                  # Open
shot item-from-listing
tab_x=(499 572 645 725 806 880 948 1012)
tab_name=(location support connect subitems purchase history current notes)
for i in "${!tab_x[@]}"; do
  click "${tab_x[$i]}" 225 0.8
  item "item-tab-${tab_name[$i]}"
done
click 474 438 1                # the first item: it has sub-items
click 725 225 0.8
item item-tab-subitems-000001

click 499 225                  # Location
click 477 92 1                 # Add new item
click 610 147 0.3              # Product Code
xdotool type --delay 30 OPTIPLEX
xdotool key Tab
click 600 258 0.3              # User Id
xdotool type --delay 30 jbrown
sleep 1
item lookup-location
click 572 225 0.8
item lookup-support
click 535 92 1                 # Undo: the new item goes, the last item shows

click 948 225 0.8              # Current
twice 700 284                  # its first request opens in the request window
shot request-from-item
click 398 538 1.5              # the request's Inventory tab names the item
import -window root -crop "600x450+$ox+$((oy + 321))" +repage "$out/request-inventory.png"

click 676 92 2                 # Print current item: the PDF printer asks for a file
xdotool key ctrl+a
xdotool type --delay 10 "$out/profile.pdf"
xdotool key Return
for _ in $(seq 50); do [ -s "$out/profile.pdf" ] && break; sleep 0.1; done
sleep 0.5
pdftoppm -r 70 -png -f 1 -l 1 -singlefile "$out/profile.pdf" "$out/profile"
echo "items screenshots and profile.pdf in $out"
