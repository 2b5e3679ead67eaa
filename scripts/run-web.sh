#!/usr/bin/env bash
# Builds the technician web host and serves the pages on the sample
# database in ./run (made by scripts/run.sh, or here when missing) at
# http://127.0.0.1:8080/ (another port: run-web.sh --port N).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)" --target ovwlbhost ovsetup
root="$PWD/run"
export XDG_CONFIG_HOME="$root/config"
mkdir -p "$XDG_CONFIG_HOME"
if [ ! -f "$root/data/orvane3.mdb" ]; then
  ./build/tools/ovsetup create "$root/data" --sample --register
fi
ini="$XDG_CONFIG_HOME/OVWLB.INI"
if [ ! -f "$ini" ]; then
  printf '[Settings]\nDBPath=%s\nRequestList=RequestNo, Requested, Priority, Status, Description\n' \
    "$root/data/orvane3.mdb" > "$ini"
fi
exec ./build/weblib/host/ovwlbhost --ini "$ini" "$@"
