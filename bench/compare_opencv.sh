#!/usr/bin/env bash
# Side-by-side comparison of the engine with OpenCV (the table of the speed
# work): runs the engine's comparison benchmarks and the same operations in
# OpenCV by turns, row by row, and prints both with their ratios.
#
# Usage: bash bench/compare_opencv.sh [SIDE ...]     (default: 1024 4096)
#
# OpenCV is needed for this comparison only: Debian's python3-opencv is
# installed here when it is missing; the build and the tests never use it.
set -euo pipefail
cd "$(dirname "$0")/.."
sides=("$@")
[ ${#sides[@]} -gt 0 ] || sides=(1024 4096)

# Debian's own interpreter, which is where python3-opencv installs.
py=/usr/bin/python3
if ! "$py" -c 'import cv2' 2>/dev/null; then
  echo "== installing python3-opencv for the comparison =="
  apt-get update -qq
  apt-get install -y -qq python3-opencv
fi

[ -x build/bench/engine_bench ] || bash scripts/build.sh
"$py" bench/compare_opencv.py build/bench/engine_bench "${sides[@]}"
