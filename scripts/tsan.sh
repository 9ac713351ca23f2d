#!/usr/bin/env bash
# The ThreadSanitizer build (Clang) in a folder of its own: the engines with their parallel loops and
# standing workers, the platform's banded decoding, encoding and pipeline, and the face engine with its
# worker pool, its skin features run on two threads at once and its landmark network built by the
# first of several threads, each test program run whole. Programs whose threads are Qt's (the windows,
# the save and host tests) are left out: Qt is not built with the sanitizer and its locks are invisible
# to it. Any race reported fails the run. Run by hand.
#   VTL_TSAN_BUILD_DIR  build folder (build-tsan)
#   VTL_JOBS            parallel compile jobs (nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-sanitizer-deps.sh

build_dir=${VTL_TSAN_BUILD_DIR:-build-tsan}
jobs=${VTL_JOBS:-$(nproc)}
programs=(test_engines test_platform test_facekit test_faceskinpass test_facedetector test_faceengine vtl_faceskin_test
  vtl_facenetwork_test)

export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:report_signal_unsafe=0:suppressions=$root/scripts/tsan.supp"
export QT_QPA_PLATFORM=offscreen

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVTL_SANITIZE=thread -DVTL_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel "$jobs" --target "${programs[@]}"

status=0
for program in "${programs[@]}"; do
  echo "== $program"
  # A report makes the program exit with 66 once it is done.
  if ! "$build_dir/tests/$program"; then
    echo "== $program FAILED"
    status=1
  fi
done
exit $status
