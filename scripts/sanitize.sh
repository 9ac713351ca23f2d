#!/usr/bin/env bash
# The sanitizer build: compiles the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer
# (Clang) in a folder of its own, runs the whole test suite with leak checking, then runs every fuzz
# target from the corpus the build wrote, for a bounded time each. CI keeps the normal build
# (scripts/test.sh); this is run by hand.
#   VTL_SANITIZE_BUILD_DIR  build folder (build-asan)
#   VTL_FUZZ_SECONDS        seconds per fuzz target (60); 0 skips the fuzzing
#   VTL_JOBS                parallel compile and test jobs (nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-sanitizer-deps.sh

build_dir=${VTL_SANITIZE_BUILD_DIR:-build-asan}
fuzz_seconds=${VTL_FUZZ_SECONDS:-60}
jobs=${VTL_JOBS:-$(nproc)}

# The same settings for the test programs run during the build (test discovery, corpus writing).
# Full unwinding at each allocation, so that a leak's stack names the Qt library or plug-in it came from.
# The runtime's watch on dynamic thread-local storage is off: Clang 14's now and then takes such a block
# of a loaded library for an old C library's layout, reads a range of garbage in front of it, and the
# leak check at exit dies scanning that range ("Tracer caught signal 11") after the test has passed.
tls=intercept_tls_get_addr=0
export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=100:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:$tls
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVTL_SANITIZE=address,undefined -DVTL_BUILD_FUZZERS=ON -DVTL_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel "$jobs"
# Under the sanitizers a photo takes several times as long to correct, and a window test's wait for a
# corrected photo can run out while every processor is busy: what failed runs again one test at a time,
# so that only a fault fails the run.
# A failure that stands after the rerun does not stop the run: the fuzzers still run, and the end
# reports both.
tests_status=0
if ! ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 1200; then
  ctest --test-dir "$build_dir" --output-on-failure --rerun-failed --timeout 1200 || tests_status=1
fi
report() {
  if [ "$tests_status" -ne 0 ]; then
    echo "== tests: FAILED after a rerun one at a time (see above)"
  else
    echo "== tests: passed"
  fi
}

if [ "$fuzz_seconds" -le 0 ]; then
  report
  exit $tests_status
fi
# Each target starts from a copy of its corpus, so the corpus the build wrote stays as it is; findings
# land in fuzz-findings/.
declare -A corpus=([fuzz_image_reader]=reader [fuzz_jpeg_bands]=bands [fuzz_cube_reader]=cube
  [fuzz_list_file]=listfile [fuzz_message_framer]=messages [fuzz_preset_xml]=presetxml [fuzz_raw]=raw)
findings="$build_dir/fuzz-findings"
mkdir -p "$findings"
# libFuzzer links the C++ library ahead of the shared sanitizer runtime, which must come first.
runtime=$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)
status=0
for target in fuzz_image_reader fuzz_jpeg_bands fuzz_cube_reader fuzz_list_file fuzz_message_framer \
  fuzz_preset_xml fuzz_raw; do
  work="$build_dir/fuzz-work/$target"
  rm -rf "$work" "$work-tmp"
  mkdir -p "$work"
  cp -r "$build_dir/fuzz-corpus/${corpus[$target]}/." "$work/"
  log="$build_dir/fuzz-work/$target.log"
  echo "== $target for ${fuzz_seconds}s"
  # Fast unwinding keeps the fuzzers quick; the suppressions still apply to the leak checks at exit.
  options=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:malloc_context_size=100:$tls
  # The lens database's leak is named by a frame only full unwinding finds.
  [ "$target" = fuzz_raw ] && options=$options:fast_unwind_on_malloc=0
  mkdir -p "$work-tmp"
  if TMPDIR=$work-tmp ASAN_OPTIONS=$options LD_PRELOAD=$runtime "$build_dir/tests/$target" "$work" -max_total_time="$fuzz_seconds" \
       -rss_limit_mb=4096 -timeout=30 -print_final_stats=1 \
       -artifact_prefix="$findings/$target-" >"$log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "   no finding, ${runs:-?} inputs"
  else
    echo "   FINDING: see $log and $findings"
    tail -40 "$log"
    status=1
  fi
done
report
[ "$status" -eq 0 ] && echo "== fuzzers: no finding" || echo "== fuzzers: FINDINGS (see above)"
[ "$tests_status" -eq 0 ] && [ "$status" -eq 0 ]
