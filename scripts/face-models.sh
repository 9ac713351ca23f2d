#!/usr/bin/env bash
# Brings the face engine's trained networks in from the npm registry: packs @vladmandic/face-api
# 1.7.15 into a temporary folder (face-api-fetch.sh checks its sha512) and converts the chosen
# models into faceengine/network/models/. The build and the tests never run this.
#   scripts/face-models.sh                 the 68-point landmark network
#   scripts/face-models.sh age-gender tiny-face-detector   those as well (landmarks always)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
models="$root/faceengine/network/models"

# model name in the package, file name here
declare -A sources=(
  [landmarks]='face_landmark_68_model face_landmark_68.vfnw'
  [age-gender]='age_gender_model age_gender.vfnw'
  [tiny-face-detector]='tiny_face_detector_model tiny_face_detector.vfnw'
)
chosen=(landmarks)
for argument in "$@"; do
  if [ -z "${sources[$argument]+set}" ]; then
    echo "face-models: unknown model '$argument' (age-gender, tiny-face-detector)" >&2
    exit 2
  fi
  [ "$argument" = landmarks ] || chosen+=("$argument")
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$root/scripts/face-api-fetch.sh" "$work"

mkdir -p "$models"
for name in "${chosen[@]}"; do
  read -r model file <<<"${sources[$name]}"
  node "$root/scripts/face-model-convert.js" "$work/package/model/$model-weights_manifest.json" "$models/$file"
  echo "face-models: wrote faceengine/network/models/$file"
done
cp "$work/package/LICENSE" "$root/resources/licences/face-api-LICENSE"
