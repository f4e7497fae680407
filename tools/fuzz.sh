#!/usr/bin/env bash
# Fuzzes the level reader of each generation, the textile conversion, and
# world building from a read level (first and fourth generation) with
# libFuzzer for SECONDS each, two targets at a time, building in
# fuzz-build/. Seeds come from the level writer. Fatal errors are expected
# outcomes; any crash, leak, timeout or sanitizer report fails the run with
# the reproducer in fuzz-build/artifacts/. The world targets run where
# scripts/ is the shipped runtime/scripts, as the engine does.
#   tools/fuzz.sh [SECONDS]      (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out="$root/fuzz-build"
cxx=${FUZZ_CXX:-clang++-14}
mkdir -p "$out/obj" "$out/artifacts" "$out/corpus" "$out/run"

deps_cflags=$(pkg-config --cflags sdl lua5.1 zlib)
deps_libs=$(pkg-config --libs sdl zlib)
# World building links the layers up to the game, which need no GL.
world_libs=$(pkg-config --libs sdl lua5.1 zlib)
common=(-std=c++17 -g -O1 -fno-omit-frame-pointer -I"$root/src" -I"$root/tools" $deps_cflags)
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
jobs=$(nproc)

# The core's sources and the fuzz support, instrumented for the fuzzer;
# always rebuilt, since a changed header makes any object stale.
obj_of() { echo "$out/obj/$(echo "${1#$root/}" | tr '/' '_').o"; }
core_sources=()
for layer in console math level world physics game; do
  for src in "$root/src/$layer"/*.cpp; do
    [ -e "$src" ] && core_sources+=("$src")
  done
done
support_sources=("$root/tools/fuzz/fuzz_support.cpp" "$root/tools/fuzz/fuzz_console_stub.cpp"
                 "$root/tools/fuzz/tr4_mutator.cpp")
rm -f "$out"/obj/*.o
for src in "${core_sources[@]}" "${support_sources[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$(obj_of "$src")" &
done
wait
# The reader targets: the level reader and the log, with the console left out.
reader_objects=()
for src in "$root"/src/level/*.cpp "$root/src/console/log.cpp" "$root/tools/fuzz/fuzz_support.cpp" \
           "$root/tools/fuzz/fuzz_console_stub.cpp"; do
  reader_objects+=("$(obj_of "$src")")
done
# The world targets: every layer up to the game.
world_objects=("$(obj_of "$root/tools/fuzz/fuzz_support.cpp")")
for src in "${core_sources[@]}"; do world_objects+=("$(obj_of "$src")"); done
mutator=$(obj_of "$root/tools/fuzz/tr4_mutator.cpp")
with_mutator() { case "$1" in 6 | 7) echo "$mutator" ;; esac; }

# Targets: one level reader per generation family, the textile conversion,
# and world building for the first and fourth generations.
codes=(0 3 5 6 8)
world_codes=(0 6)
rm -f "$out"/fuzz_level_* "$out"/fuzz_world_* "$out/fuzz_textiles"
for code in "${codes[@]}"; do
  "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer -DFUZZ_GAME_VERSION="$code" \
    "$root/tools/fuzz/fuzz_level.cpp" "${reader_objects[@]}" $(with_mutator "$code") $deps_libs \
    -o "$out/fuzz_level_$code" &
done
for code in "${world_codes[@]}"; do
  "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer -DFUZZ_GAME_VERSION="$code" \
    "$root/tools/fuzz/fuzz_world.cpp" "${world_objects[@]}" $(with_mutator "$code") $world_libs \
    -o "$out/fuzz_world_$code" &
done
"$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer "$root/tools/fuzz/fuzz_textiles.cpp" \
  "${reader_objects[@]}" $deps_libs -o "$out/fuzz_textiles" &
wait
for code in "${codes[@]}"; do [ -x "$out/fuzz_level_$code" ]; done
for code in "${world_codes[@]}"; do [ -x "$out/fuzz_world_$code" ]; done
[ -x "$out/fuzz_textiles" ]

# Seeds from the level writer (plain build, no instrumentation).
writer_sources=()
for src in "$root"/tools/level_writer/*.cpp; do
  case "$src" in */main_*) ;; *) writer_sources+=("$src") ;; esac
done
"$cxx" -std=c++17 -O1 -I"$root/tools" "${writer_sources[@]}" "$root/tools/fuzz/make_seeds.cpp" \
  $(pkg-config --libs zlib) -o "$out/make_seeds"
rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds"

# Fatal errors append to d_log.txt in the working folder; keep it empty.
ln -sf /dev/null "$out/run/d_log.txt"
ln -sfn "$root/runtime/scripts" "$out/run/scripts"

run_target() {  # name binary seed-dir
  local name=$1 binary=$2 seeds=$3
  mkdir -p "$out/corpus/$name"
  (cd "$out/run" && "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -malloc_limit_mb=1024 -close_fd_mask=2 -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" "$seeds") \
    >"$out/$name.log" 2>&1
}

targets=()
for code in "${codes[@]}"; do targets+=("level_$code"); done
targets+=(textiles)
for code in "${world_codes[@]}"; do targets+=("world_$code"); done
declare -A pid_of
failed=0
report() {  # name
  local name=$1 execs status=0
  wait "${pid_of[$name]}" || status=$?
  execs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$out/$name.log" | grep -o '[0-9]*$' || true)
  if [ "$status" = 0 ]; then
    echo "fuzz $name: ok, ${execs:-?} executions"
  else
    failed=1
    echo "fuzz $name: FAILED (log fuzz-build/$name.log)"
    grep -aE 'ERROR|SUMMARY|Test unit written' "$out/$name.log" | head -n 8 || true
  fi
}
# Two at a time.
running=()
for name in "${targets[@]}"; do
  case "$name" in
    level_*) run_target "$name" "$out/fuzz_$name" "$out/seeds/${name#level_}" & ;;
    world_*) run_target "$name" "$out/fuzz_$name" "$out/seeds/${name#world_}" & ;;
    textiles) run_target textiles "$out/fuzz_textiles" "$out/seeds/textiles" & ;;
  esac
  pid_of[$name]=$!
  running+=("$name")
  if [ "${#running[@]}" -ge 2 ]; then
    report "${running[0]}"
    running=("${running[@]:1}")
  fi
done
for name in "${running[@]}"; do report "$name"; done
exit $failed
