#!/usr/bin/env bash
# Sets up the machine, then configures and builds everything into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)"
# Sample levels of every generation for the run command.
if [ -x "$root/build/make_samples" ]; then
  "$root/build/make_samples" "$root/runtime/data"
fi
