#!/bin/sh
# Makes the 16-bit grey fixtures with OpenCV and ImageMagick, and beside each
# the 8-bit reading of OpenCV's own loader as a binary PGM.
set -e
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
import numpy as np, cv2
cv2.imwrite("grey_half.png", np.full((2, 4), 32768, np.uint16))
cv2.imwrite("grey_ramp.png", np.array([[0, 16384, 32768]], np.uint16))
# Every high byte, with low bytes that vary.
k = np.arange(256, dtype=np.uint32)
grey = (k * 256 + (k * 37 + 11) % 256).astype(np.uint16).reshape(16, 16)
cv2.imwrite("grey_all.png", grey)
# Grey with a transparency ramp, as raw samples for ImageMagick.
alpha = (np.arange(256, dtype=np.uint32) * 257).astype(np.uint16).reshape(16, 16).T
np.dstack([grey, alpha]).astype(">u2").tofile("greyalpha.raw")
PY
convert -size 16x16 -depth 16 -endian MSB graya:greyalpha.raw -strip -define png:bit-depth=16 \
    -define png:color-type=4 greyalpha.png
rm greyalpha.raw
/usr/bin/python3 - <<'PY'
import cv2
for name in ("grey_half", "grey_ramp", "grey_all", "greyalpha"):
    cv2.imwrite(name + ".pgm", cv2.imread(name + ".png", cv2.IMREAD_GRAYSCALE))
PY
