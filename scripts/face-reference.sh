#!/usr/bin/env bash
# Writes tests/faceengine/network/data/landmarks_expected.txt: the face-api package's landmark network
# on TensorFlow.js 4.22.0 (pure-JavaScript CPU backend), both installed into a temporary folder.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$root/scripts/face-api-fetch.sh" "$work"
(cd "$work" && npm init -y >/dev/null && npm install --silent --no-audit --no-fund @tensorflow/tfjs@4.22.0)
NODE_PATH="$work/node_modules" node "$root/scripts/face-reference.js" "$work/package" "$root/tests/faceengine/network/data"
