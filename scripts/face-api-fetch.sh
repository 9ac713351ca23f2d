#!/usr/bin/env bash
# Packs @vladmandic/face-api 1.7.15 from the npm registry into <folder> and unpacks it there
# (<folder>/package), refusing a tarball whose sha512 differs from the pinned integrity.
#   scripts/face-api-fetch.sh <folder>
set -euo pipefail

package='@vladmandic/face-api@1.7.15'
integrity='sha512-WDMmK3CfNLo8jylWqMoQgf4nIst3M0fzx1dnac96wv/dvMTN4DxC/Pq1DGtduDk1lktCamQ3MIDXFnvrdHTXDw=='

folder="${1:?usage: face-api-fetch.sh <folder>}"
mkdir -p "$folder"
tarball="$folder/$(cd "$folder" && npm pack --silent "$package" | tail -n 1)"
actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$actual" != "$integrity" ]; then
  echo "face-api-fetch: $(basename "$tarball") has $actual, expected $integrity; refusing it" >&2
  exit 1
fi
tar -xzf "$tarball" -C "$folder"
