#!/usr/bin/env bash
# Fuzzes the level reader of each generation (and the textile conversion)
# with libFuzzer for SECONDS each, two targets at a time, building in
# fuzz-build/. Seeds come from the level writer. Fatal errors are expected
# outcomes; any crash, leak, timeout or sanitizer report fails the run with
# the reproducer in fuzz-build/artifacts/.
#   tools/fuzz.sh [SECONDS]      (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out="$root/fuzz-build"
cxx=${FUZZ_CXX:-clang++-14}
mkdir -p "$out/obj" "$out/artifacts" "$out/corpus" "$out/run"

deps_cflags=$(pkg-config --cflags sdl zlib)
deps_libs=$(pkg-config --libs sdl zlib)
common=(-std=c++17 -g -O1 -fno-omit-frame-pointer -I"$root/src" -I"$root/tools" $deps_cflags)
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)

# The reader's sources and what they need, instrumented for the fuzzer;
# always rebuilt, since a changed header makes any object stale.
sources=("$root"/src/level/*.cpp "$root"/src/console/log.cpp "$root"/tools/fuzz/fuzz_support.cpp)
rm -f "$out"/obj/*.o
objects=()
for src in "${sources[@]}"; do
  obj="$out/obj/$(echo "${src#$root/}" | tr '/' '_').o"
  "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj" &
  objects+=("$obj")
done
wait

# Targets: one level reader per generation family, and the textile conversion.
codes=(0 3 5 6 8)
rm -f "$out"/fuzz_level_* "$out/fuzz_textiles"
for code in "${codes[@]}"; do
  "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer -DFUZZ_GAME_VERSION="$code" \
    "$root/tools/fuzz/fuzz_level.cpp" "${objects[@]}" $deps_libs -o "$out/fuzz_level_$code" &
done
"$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer "$root/tools/fuzz/fuzz_textiles.cpp" \
  "${objects[@]}" $deps_libs -o "$out/fuzz_textiles" &
wait
for code in "${codes[@]}"; do [ -x "$out/fuzz_level_$code" ]; done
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
