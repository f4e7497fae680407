#!/usr/bin/env bash
# Fuzzes the level reader of each generation, the textile conversion, world
# building from a read level (first and fourth generation), config.cfg and
# the save reader with libFuzzer for SECONDS each, WORKERS targets at a
# time, building in fuzz-build/. Level seeds come from the level writer,
# text seeds from make_text_seeds and runtime/config.cfg; the second and
# third generations' targets read a written MAIN.SFX beside each input. Each
# corpus grows in fuzz-build/corpus/NAME from run to run. Fatal errors are
# expected outcomes (the first generation's target also checks the engine's
# own way out of one, in a child process); any crash, leak, timeout,
# sanitizer report, log flood or cut log line fails the
# run with the reproducer in fuzz-build/artifacts/. Every target runs in a
# folder of its own, fuzz-build/run/NAME, whose scripts/ is the shipped
# runtime/scripts, as the engine's working folder is. The end of the output
# has one line per target: executions, coverage and corpus size.
# Targets named after WORKERS (level_0, config, save, ...) run alone.
#   tools/fuzz.sh [SECONDS [WORKERS [TARGET...]]]      (default 60 s, 2 at a time)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
workers=${2:-2}
case "$seconds$workers" in
  *[!0-9]*) echo "usage: tools/fuzz.sh [SECONDS [WORKERS]]" >&2; exit 2 ;;
esac
[ "$workers" -ge 1 ] || workers=1
out="$root/fuzz-build"
cxx=${FUZZ_CXX:-clang++-14}
mkdir -p "$out/obj" "$out/artifacts" "$out/corpus" "$out/run"

deps_cflags=$(pkg-config --cflags sdl lua5.1 zlib bullet openal sndfile)
deps_libs=$(pkg-config --libs sdl zlib)
# World building links the layers up to the game, which need no GL; the
# game's sound calls find no device open there.
world_libs=$(pkg-config --libs sdl lua5.1 zlib bullet openal sndfile)
common=(-std=c++17 -g -O1 -fno-omit-frame-pointer -I"$root/src" -I"$root/tools" $deps_cflags)
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
jobs=$(nproc)

# The core's sources and the fuzz support, instrumented for the fuzzer;
# always rebuilt, since a changed header makes any object stale.
obj_of() { echo "$out/obj/$(echo "${1#$root/}" | tr '/' '_').o"; }
core_sources=()
for layer in console math level world physics sound game; do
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
# The configuration target: the console layer alone.
config_objects=("$(obj_of "$root/tools/fuzz/fuzz_support.cpp")")
for src in "$root"/src/console/*.cpp; do config_objects+=("$(obj_of "$src")"); done
# The world and save targets: every layer up to the game.
world_objects=("$(obj_of "$root/tools/fuzz/fuzz_support.cpp")")
for src in "${core_sources[@]}"; do world_objects+=("$(obj_of "$src")"); done
mutator=$(obj_of "$root/tools/fuzz/tr4_mutator.cpp")
with_mutator() { case "$1" in 6 | 7) echo "$mutator" ;; esac; }

# Targets: one level reader per generation family, the textile conversion,
# world building for the first and fourth generations, config.cfg and the
# save reader.
codes=(0 3 5 6 8)
world_codes=(0 6)
rm -f "$out"/fuzz_level_* "$out"/fuzz_world_* "$out/fuzz_textiles" "$out/fuzz_config" "$out/fuzz_save" \
  "$out/make_text_seeds"
# The first generation's target also reads each input that ends in a fatal
# error on the engine's way out, which does not unwind (FUZZ_FATAL_EXIT).
fatal_exit_of() { case "$1" in 0) echo "-DFUZZ_FATAL_EXIT=1" ;; esac; }
for code in "${codes[@]}"; do
  "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer -DFUZZ_GAME_VERSION="$code" $(fatal_exit_of "$code") \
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
"$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer "$root/tools/fuzz/fuzz_config.cpp" \
  "${config_objects[@]}" -o "$out/fuzz_config" &
"$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer "$root/tools/fuzz/fuzz_save.cpp" \
  "${world_objects[@]}" $world_libs -o "$out/fuzz_save" &
# The text seeds are written by the engine's own code (save_state).
"$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link "$root/tools/fuzz/make_text_seeds.cpp" \
  "${world_objects[@]}" $world_libs -o "$out/make_text_seeds" &
wait
for code in "${codes[@]}"; do [ -x "$out/fuzz_level_$code" ]; done
for code in "${world_codes[@]}"; do [ -x "$out/fuzz_world_$code" ]; done
for name in fuzz_textiles fuzz_config fuzz_save make_text_seeds; do [ -x "$out/$name" ]; done

# Seeds from the level writer (plain build, no instrumentation).
writer_sources=()
for src in "$root"/tools/level_writer/*.cpp; do
  case "$src" in */main_*) ;; *) writer_sources+=("$src") ;; esac
done
"$cxx" -std=c++17 -O1 -I"$root/tools" "${writer_sources[@]}" "$root/tools/fuzz/make_seeds.cpp" \
  $(pkg-config --libs zlib) -o "$out/make_seeds"
rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds"
(cd "$out/run" && "$out/make_text_seeds" "$out/seeds")
cp "$root/runtime/config.cfg" "$out/seeds/config/runtime.cfg"

targets=()
for code in "${codes[@]}"; do targets+=("level_$code"); done
targets+=(textiles)
for code in "${world_codes[@]}"; do targets+=("world_$code"); done
targets+=(config save)
if [ $# -gt 2 ]; then
  picked=()
  for name in "${@:3}"; do
    case " ${targets[*]} " in
      *" $name "*) picked+=("$name") ;;
      *) echo "fuzz: no target $name (targets: ${targets[*]})" >&2; exit 2 ;;
    esac
  done
  targets=("${picked[@]}")
fi

seeds_of() {
  case "$1" in
    level_* | world_*) echo "$out/seeds/${1#*_}" ;;
    *) echo "$out/seeds/$1" ;;
  esac
}
dict_of() {
  case "$1" in config | save) echo "-dict=$root/tools/fuzz/$1.dict" ;; esac
}
# The text targets take inputs up to the text files' limit of 4 MiB.
max_len_of() {
  case "$1" in config | save) echo "-max_len=4194304" ;; esac
}

# Fatal errors append to d_log.txt in the working folder. The text targets
# keep it a real file, emptied and checked after every input (a flood or a
# line without its end is a finding); for the others it is /dev/null.
run_target() {  # name
  local name=$1 run="$out/run/$1" status=0
  mkdir -p "$out/corpus/$name" "$run"
  rm -f "$run/d_log.txt"
  case "$name" in
    config | save) : >"$run/d_log.txt" ;;
    *) ln -s /dev/null "$run/d_log.txt" ;;
  esac
  ln -sfn "$root/runtime/scripts" "$run/scripts"
  case "$name" in
    level_3 | level_5) cp "$out/seeds/main_sfx/MAIN.SFX" "$run/MAIN.SFX" ;;
  esac
  (cd "$run" && "$out/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -malloc_limit_mb=1024 -close_fd_mask=2 -print_final_stats=1 $(dict_of "$name") $(max_len_of "$name") \
      -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" "$(seeds_of "$name")") \
    >"$out/$name.log" 2>&1 || status=$?
  echo "$status" >"$out/$name.status"
}

# WORKERS at a time; each writes its status, the summary follows at the end.
echo "fuzz: ${#targets[@]} targets, $seconds s each, $workers at a time"
rm -f "$out"/*.status
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$workers" ]; do wait -n || true; done
  run_target "$name" &
done
wait

# libFuzzer's last status line reads "#N DONE cov: C ft: F corp: U/Sb ...".
failed=0
details=()
for name in "${targets[@]}"; do
  log="$out/$name.log"
  status=$(cat "$out/$name.status" 2>/dev/null || echo '?')
  execs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  last=$(grep -a 'cov: ' "$log" | tail -n 1 || true)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*$' || true)
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*$' || true)
  corp=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' <<<"$last" | sed 's/corp: //' || true)
  [ -n "$corp" ] && corp="${corp%%/*} inputs (${corp#*/})"
  stats="${execs:-?} executions, cov: ${cov:-?}, ft: ${ft:-?}, corpus: ${corp:-?}"
  if [ "$status" = 0 ]; then
    echo "fuzz $name: ok, $stats"
  else
    failed=1
    echo "fuzz $name: FAILED (status $status, log fuzz-build/$name.log), $stats"
    details+=("$name")
  fi
done
for name in "${details[@]}"; do
  echo "--- fuzz $name:"
  grep -aE 'ERROR|SUMMARY|Test unit written' "$out/$name.log" | head -n 8 || true
done
exit $failed
