#!/usr/bin/env bash
# Builds the suite and starts the desk program (or, with the argument
# ovuserac, the end-user access program) on a sample database in ./run
# (created at the first run; the administrator's password is printed then).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
root="$PWD/run"
export XDG_CONFIG_HOME="$root/config"
mkdir -p "$XDG_CONFIG_HOME"
if [ ! -f "$root/data/orvane3.mdb" ]; then
  ./build/tools/ovsetup create "$root/data" --sample --register
fi
if [ ! -f "$root/data/ov3cb.mdb" ]; then
  ./build/tools/ovsetup create-chargeback "$root/data" --sample
fi
case "${1:-Orvane}" in
  Orvane) exec ./build/desk/shell/Orvane ;;
  ovuserac) exec ./build/useraccess/ovuserac ;;
  ovcharge) exec ./build/chargeback/ovcharge ;;
  *) echo "usage: bash scripts/run.sh [ovuserac|ovcharge]" >&2; exit 2 ;;
esac
