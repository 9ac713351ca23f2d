#!/usr/bin/env bash
# The Debian packages of the sanitizer builds (scripts/sanitize.sh, scripts/tsan.sh): the project's own
# and Clang's sanitizer runtimes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed'; then
  SUDO=$([ "$(id -u)" -ne 0 ] && echo sudo || true)
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends libclang-rt-14-dev
fi
