#!/usr/bin/env bash
# Batch processing against ImageMagick's mogrify, the tool a user with a
# folder of pictures would otherwise reach for: 50 PNG pictures of 1024 x 1024
# go through the batch run with an Inversion script and, as copies, through
# `mogrify -negate`, in one run. Prints seconds per file for both and checks
# that the two give the same pixels.
#
# Usage: bash bench/compare_mogrify.sh [COUNT [SIDE]]     (default: 50 1024)
#
# ImageMagick is needed for this comparison only: Debian's imagemagick is
# installed here when it is missing; the build and the tests never use it.
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-50}"
side="${2:-1024}"

if ! command -v mogrify >/dev/null 2>&1; then
  echo "== installing imagemagick for the comparison =="
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends imagemagick
fi

[ -x build/bench/batch_run ] || bash scripts/build.sh
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build/bench/batch_run make "$work/in" "$count" "$side"
cp -r "$work/in" "$work/magick"
mkdir "$work/out"

engine="$(build/bench/batch_run run "$work/in" "$work/out")"
start=$(date +%s.%N)
mogrify -negate "$work"/magick/*.png
end=$(date +%s.%N)

first="$(ls "$work/in" | head -n 1)"
differ="$(compare -metric AE "$work/out/${first%.png}_negated.png" "$work/magick/$first" null: 2>&1 || true)"

cores="$(nproc)"
echo "$engine" | awk -v start="$start" -v end="$end" -v count="$count" -v side="$side" -v cores="$cores" \
                     -v differ="$differ" '{
  for (i = 1; i < NF; i += 2) v[$i] = $(i + 1)
  magick = (end - start) / count
  printf "%d PNG files of %d x %d, Inversion / -negate, %d cores\n", count, side, side, cores
  printf "%-28s %10s\n", "", "s per file"
  printf "%-28s %10.4f\n", "batch run (load, run, save)", v["per_file"]
  printf "%-28s %10.4f\n", "  of which the engine", v["engine_per_file"]
  printf "%-28s %10.4f\n", "mogrify -negate", magick
  printf "batch / mogrify: %.2f   differing pixels in %s: %s\n", v["per_file"] / magick, "the first file", differ
}'
