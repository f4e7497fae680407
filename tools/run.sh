#!/usr/bin/env bash
# Sets everything up, builds what the run needs (the engine and the writer of
# its demo level) and starts the engine in its working folder runtime/.
#   tools/run.sh [LEVEL]
# With LEVEL, a level file named from runtime/ (data/demo/DEMO2.TR2,
# data/demo/DEMO.TR4, ...) or an absolute path, the engine plays it instead
# of the config's game_level: it then runs in build/run/, whose config.cfg
# is runtime/config.cfg naming that level and whose data, save and scripts
# are runtime's own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh" engine make_samples
if [ $# -eq 0 ]; then
  cd "$root/runtime"
  exec "$root/build/engine"
fi
level=$1
if [ "${level#/}" = "$level" ]; then path="$root/runtime/$level"; else path=$level; fi
[ -f "$path" ] || { echo "run.sh: no level file $path" >&2; exit 2; }
work="$root/build/run"
rm -rf "$work"
mkdir -p "$work"
for entry in ascII.txt data save scripts; do ln -s "$root/runtime/$entry" "$work/$entry"; done
{ cat "$root/runtime/config.cfg"; printf '\ncvars\n{\n    game_level "%s"\n}\n' "$level"; } >"$work/config.cfg"
cd "$work"
exec "$root/build/engine"
