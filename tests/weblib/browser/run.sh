#!/usr/bin/env bash
# The browser test of the technician web pages, run by CTest:
#   run.sh OVWLBHOST WLBSEED OUTDIR
# Seeds a database, starts the host on a free loopback port and drives
# Debian's chromium through the pages with playwright-core (installed by
# scripts/install-deps.sh from the locked package.json beside this file).
# Screenshots land in OUTDIR. Exit 77 (skipped) only where node or
# chromium is missing.
set -euo pipefail
host="$1"; seed="$2"; out="$3"
here="$(cd "$(dirname "$0")" && pwd)"

if ! command -v node >/dev/null 2>&1; then
  echo "SKIPPED: node is not installed (scripts/install-deps.sh installs it)"; exit 77
fi
chromium=""
for candidate in /usr/lib/chromium/chromium "$(command -v chromium 2>/dev/null || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then chromium="$candidate"; break; fi
done
if [ -z "$chromium" ]; then
  echo "SKIPPED: chromium is not installed (scripts/install-deps.sh installs it)"; exit 77
fi
if [ ! -f "$here/node_modules/playwright-core/package.json" ]; then
  echo "FAILED: playwright-core is missing in $here/node_modules: run scripts/install-deps.sh"; exit 1
fi

rm -rf "$out"; mkdir -p "$out/shots"
"$seed" create "$out/data"

"$host" --port 0 --ini "$out/data/OVWLB.INI" >"$out/host.out" 2>"$out/host.log" &
hostpid=$!
cleanup() { kill -TERM "$hostpid" 2>/dev/null || true; }
trap cleanup EXIT
url=""
for _ in $(seq 1 100); do
  url="$(sed -n 's/^ovwlbhost listening on \(http[^ ]*\)$/\1/p' "$out/host.out")"
  [ -n "$url" ] && break
  sleep 0.05
done
if [ -z "$url" ]; then echo "FAILED: the host did not start"; cat "$out/host.log"; exit 1; fi

status=0
CHROMIUM="$chromium" WLBSEED="$seed" DATA="$out/data" SHOTS="$out/shots" \
  node "$here/browser.mjs" "$url" || status=$?

kill -TERM "$hostpid"
hoststatus=0
wait "$hostpid" || hoststatus=$?
trap - EXIT
if [ "$hoststatus" -ne 0 ]; then echo "FAILED: the host ended with status $hoststatus on SIGTERM"; status=1; fi
grep -q 'stopped' "$out/host.log" || { echo "FAILED: the host did not log its stop"; status=1; }
if grep -q 'Field-Work-1' "$out/host.log"; then echo "FAILED: a password reached the host's log"; status=1; fi
echo "screenshots in $out/shots"
exit "$status"
