#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts the application with the given photos.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${VTL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"
if [ -x "$build_dir/bin/Vantelo" ]; then
  exec "$build_dir/bin/Vantelo" "$@"
fi
echo "The programs are not built yet: this build provides the libraries and their tests only." >&2
exit 1
