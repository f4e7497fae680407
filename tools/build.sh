#!/usr/bin/env bash
# Sets up the machine, then configures and builds into build/: everything,
# or only the targets named (tools/build.sh engine make_samples).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$root/build" -j "$(nproc)" --target "$@"
else
  cmake --build "$root/build" -j "$(nproc)"
fi
# Sample levels of every generation for the run command.
if [ -x "$root/build/make_samples" ]; then
  "$root/build/make_samples" "$root/runtime/data"
fi
