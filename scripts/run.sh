#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts the application with the given photos.
# Without the window program it corrects copies of sample photos (or of the given photos) through the
# host edition's export server instead and says where they are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${VTL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"
if [ -x "$build_dir/bin/Vantelo" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Vantelo needs a display: run this in a desktop session, set QT_QPA_PLATFORM (e.g. offscreen), or use xvfb-run." >&2
    exit 1
  fi
  exec "$build_dir/bin/Vantelo" "$@"
fi
host="$build_dir/bin/VanteloTessaraLR"
if [ ! -x "$host" ]; then
  echo "The programs are not built yet: this build provides the libraries and their tests only." >&2
  exit 1
fi

samples="$(cd "$build_dir" && pwd)/samples"
rm -rf "$samples"
mkdir -p "$samples/originals" "$samples/corrected"
if [ $# -gt 0 ]; then
  cp -- "$@" "$samples/originals/"
else
  "$build_dir/tools/vtl_makesamples" "$samples/originals"
fi
cp "$samples/originals/"* "$samples/corrected/"

# The server's socket goes into a temporary folder of this run only, so that the wait below sees it.
export TMPDIR="$samples/tmp"
mkdir -p "$TMPDIR"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi
"$host" -p "Intelligent Auto" -q 0.9 &
server=$!
for _ in $(seq 1 300); do
  if [ -n "$(find "$TMPDIR" -maxdepth 1 -type s 2>/dev/null)" ]; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then echo "The export server did not start." >&2; exit 1; fi
  sleep 0.1
done
status=0
for photo in "$samples/corrected/"*; do
  if "$host" "$photo"; then
    echo "corrected: $photo"
  else
    code=$?
    echo "not corrected (exit code $code): $photo" >&2
    status=1
  fi
done
"$host" -s
wait "$server" || true
rm -rf "$TMPDIR"
echo
echo "The originals are in $samples/originals, the photos corrected with \"Intelligent Auto\" in $samples/corrected."
exit $status
