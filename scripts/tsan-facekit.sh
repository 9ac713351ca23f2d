#!/usr/bin/env bash
# Runs the face kit's tests (worker thread and four-thread pool), the whole-image pass tests (skin
# pass strips and colour effects on the pool) and the face engine's tests under ThreadSanitizer, in a
# small build of their own (scripts/tsan/CMakeLists.txt). Any reported race fails the run. Run by hand.
#   VTL_TSAN_BUILD_DIR  build folder (build-tsan-facekit)
#   VTL_JOBS            parallel compile jobs (nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VTL_TSAN_BUILD_DIR:-build-tsan-facekit}
jobs=${VTL_JOBS:-$(nproc)}
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0
cmake -S scripts/tsan -B "$build_dir" -G Ninja
cmake --build "$build_dir" --parallel "$jobs"
ctest --test-dir "$build_dir" --output-on-failure --timeout 600
