#!/usr/bin/env bash
# Builds everything with ASan and UBSan into build-asan/ and runs the tests
# there: every test, or those the ctest arguments pick (e.g. -L e2e).
# The end-to-end tests start build-asan/engine with this environment. A
# sanitizer report ends the process with status 23, so a test that checks
# the exit status fails on it; ASan and LSan reports are also written to
# build-asan/sanitizer-reports/, and any report there fails the run, also
# from a process whose status no test looks at. UBSan reports go to the
# process's standard error. Leaks of the system's window, GL and font
# libraries are suppressed by tools/lsan.supp.
#   tools/sanitize.sh [CTEST-ARGS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-asan
"$root/tools/setup.sh"
# -O1 and line tables only: less than half the build time of -O2 -g, the
# same test time, and reports still name every file and line.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DENGINE_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
# The end-to-end tests copy the sample levels from runtime/data.
"$build/make_samples" "$root/runtime/data"
if [ -z "${ENGINE_TEST_LEVELS:-}" ] && [ -d "$root/../shared/levels" ]; then
  export ENGINE_TEST_LEVELS=$(cd "$root/../shared/levels" && pwd)
fi

reports=$build/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
# No fast_unwind_on_malloc=0: it deadlocks inside Mesa. No tracking of
# __tls_get_addr: for the TLS of libraries loaded at run time (the GL
# driver's) it guesses block bounds from bytes that are no header, and the
# leak check at exit then crashes now and then ("Tracer caught signal 11");
# LeakSanitizer still scans those blocks as the dynamic linker's memory.
export ASAN_OPTIONS="detect_leaks=1:exitcode=23:check_initialization_order=1:intercept_tls_get_addr=0:log_path=$reports/report:log_exe_name=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=23"

status=0
(cd "$build" && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?

shopt -s nullglob
found=("$reports"/report.*)
if [ "${#found[@]}" -gt 0 ]; then
  status=1
  echo "sanitize: ${#found[@]} sanitizer report(s) in ${reports#$root/}/:"
  for f in "${found[@]:0:20}"; do
    echo "--- ${f##*/}"
    awk 'NF && ++n <= 40' "$f"
  done
  [ "${#found[@]}" -le 20 ] || echo "sanitize: $(( ${#found[@]} - 20 )) more not shown"
fi
exit $status
