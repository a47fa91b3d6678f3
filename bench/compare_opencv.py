#!/usr/bin/python3
"""Side by side: the engine's benchmark figures (JSON from engine_bench) against
OpenCV doing the same work on the same sizes, each with one thread and with
every processor, measured in one run. Prints the table and the ratios.

Usage: compare_opencv.py ENGINE_JSON SIDE [SIDE ...]
"""
import json
import os
import sys
import time

import cv2
import numpy as np

REPEATS = 15


def best_ms(fn, repeats=REPEATS):
    fn()  # warm up: first touch of the output planes
    best = float("inf")
    for _ in range(repeats):
        t0 = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t0)
    return best * 1e3


def opencv_rows(side):
    rng = np.random.default_rng(4242)
    a = rng.integers(0, 256, (side, side, 4), dtype=np.uint8)
    b = rng.integers(0, 256, (side, side, 4), dtype=np.uint8)
    out = np.empty_like(a)
    border = cv2.BORDER_REPLICATE
    # The engine's windows have 2 (radius + 1) taps; OpenCV's Gaussian needs
    # an odd size, so it gets 2 radius + 1; its box takes the same even size.
    ops = [
        ("GaussianBlur 8", lambda: cv2.GaussianBlur(a, (17, 17), 0, dst=out, borderType=border), ""),
        ("BoxBlur 8", lambda: cv2.blur(a, (18, 18), dst=out, borderType=border), ""),
        ("GaussianBlur 100", lambda: cv2.GaussianBlur(a, (201, 201), 0, dst=out, borderType=border), ""),
        ("Normal 200", lambda: cv2.addWeighted(b, 200 / 255, a, 55 / 255, 0, dst=out), "addWeighted"),
        ("Multiply", lambda: cv2.multiply(b, a, dst=out, scale=1 / 256), "multiply"),
        ("memory copy", lambda: np.copyto(out, a), "numpy copy"),
    ]
    # The deformations' peer: a bilinear remap with a wrapping border over a
    # map computed beforehand (here a twist about the centre).
    ys, xs = np.mgrid[0:side, 0:side].astype(np.float32)
    angle = np.float32(0.5) * np.exp(-((xs - side / 2) ** 2 + (ys - side / 2) ** 2) / np.float32(side * side / 8))
    map_x = (np.cos(angle) * (xs - side / 2) - np.sin(angle) * (ys - side / 2) + side / 2).astype(np.float32)
    map_y = (np.sin(angle) * (xs - side / 2) + np.cos(angle) * (ys - side / 2) + side / 2).astype(np.float32)

    def remap():
        cv2.remap(a, map_x, map_y, cv2.INTER_LINEAR, dst=out, borderMode=cv2.BORDER_WRAP)

    for name in ("Twirl", "Pinch", "Waves", "Sine Distortion", "Distortion by Buffer", "Kaleidoscope"):
        ops.append((name, remap, "remap"))
    ops += filter_rows(a, out, side)
    rows = {}
    for name, fn, note in ops:
        cv2.setNumThreads(0)  # OpenCV runs its own code sequentially
        one = best_ms(fn)
        cv2.setNumThreads(os.cpu_count() or 1)
        every = best_ms(fn)
        rows[name] = (one, every, note)
    return rows


def motion_kernel(length, degrees):
    """The engine's 2 length taps along a line (offsets truncated towards
    zero, from the single-precision sine and cosine) as a filter2D kernel."""
    a = degrees * 0.017453292519943295
    s, c = float(np.float32(np.sin(a))), float(np.float32(np.cos(a)))
    taps = [(int(t * s), int(t * c)) for t in range(-length, length)]
    reach_x = max(abs(dx) for dx, _ in taps)
    reach_y = max(abs(dy) for _, dy in taps)
    kernel = np.zeros((2 * reach_y + 1, 2 * reach_x + 1), np.float32)
    for dx, dy in taps:
        kernel[dy + reach_y, dx + reach_x] += 1.0 / len(taps)
    return kernel


def filter_rows(a, out, side):
    """The filters and special effects against the nearest OpenCV call, edges
    replicated as the engine's clamped ones."""
    border = cv2.BORDER_REPLICATE
    cross = cv2.getStructuringElement(cv2.MORPH_CROSS, (3, 3))
    emboss = np.array([[-2, -1, 0], [-1, 1, 1], [0, 1, 2]], np.float32)
    blurred = np.empty_like(a)

    def unsharp():
        cv2.GaussianBlur(a, (7, 7), 0, dst=blurred, borderType=border)
        cv2.addWeighted(a, 2.5, blurred, -1.5, 0, dst=out)

    # Zoom 150 %: the middle two thirds of the picture scaled to the whole.
    crop_side = side * 100 // 150
    first = (side - crop_side) // 2
    crop = a[first:first + crop_side, first:first + crop_side]
    line5, line10 = motion_kernel(5, 90), motion_kernel(10, 30)
    rotation = cv2.getRotationMatrix2D(((side - 1) / 2, (side - 1) / 2), 30, 1.0)
    return [
        ("Gaussian Blur good 8", lambda: cv2.GaussianBlur(a, (17, 17), 0, dst=out, borderType=border), "GaussianBlur 17"),
        ("Gaussian Blur poor 8", lambda: cv2.blur(a, (18, 18), dst=out, borderType=border), "blur 18"),
        ("Median", lambda: cv2.medianBlur(a, 3, dst=out), "medianBlur 3"),
        ("Maximum", lambda: cv2.dilate(a, cross, dst=out, borderType=border), "dilate cross"),
        ("Minimum", lambda: cv2.erode(a, cross, dst=out, borderType=border), "erode cross"),
        ("Motion Blur 5", lambda: cv2.filter2D(a, -1, line5, dst=out, borderType=border),
         "filter2D 1x11 line"),
        ("Motion Blur 10 at 30", lambda: cv2.filter2D(a, -1, line10, dst=out, borderType=border),
         "filter2D line"),
        ("Unsharp Mask 150 r3", unsharp, "GaussianBlur 7 + addWeighted"),
        ("Emboss", lambda: cv2.filter2D(a, -1, emboss, dst=out, borderType=border), "filter2D 3x3"),
        ("Edge 1 0", lambda: cv2.Sobel(a, -1, 1, 0, ksize=3, dst=out, borderType=border), "Sobel 3"),
        ("Zoom 150", lambda: cv2.resize(crop, (side, side), dst=out, interpolation=cv2.INTER_NEAREST),
         "resize nearest"),
        ("Zoom 150 bilinear", lambda: cv2.resize(crop, (side, side), dst=out, interpolation=cv2.INTER_LINEAR),
         "resize linear"),
        ("Rotate 30", lambda: cv2.warpAffine(a, rotation, (side, side), dst=out, flags=cv2.INTER_LINEAR,
                                              borderMode=cv2.BORDER_CONSTANT), "warpAffine linear"),
    ]


def engine_rows(path):
    with open(path) as f:
        data = json.load(f)
    rows = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        parts = b["name"].split("/")
        if not parts[0].startswith("BM_"):
            continue
        ms = b["real_time"]
        if b.get("time_unit") == "us":
            ms /= 1e3
        elif b.get("time_unit") == "ns":
            ms /= 1e6
        key = (parts[0], b.get("label", ""), int(parts[2]), int(parts[3]))
        rows[key] = ms
    return rows


def main():
    engine = engine_rows(sys.argv[1])
    sides = [int(s) for s in sys.argv[2:]] or [1024]
    print(f"OpenCV {cv2.__version__}, {os.cpu_count()} processors; best of {REPEATS} runs (ms)")
    for side in sides:
        cv = opencv_rows(side)
        print(f"\n{side} x {side} RGBA")
        print(f"{'operation':<21} {'engine 1t':>10} {'engine all':>11} {'OpenCV 1t':>10} {'OpenCV all':>11}"
              f" {'e1/cv1':>7} {'eall/cvall':>10} {'e1/eall':>8}  OpenCV call")
        for name, (cv1, cvall, note) in cv.items():
            e1 = engine.get(("BM_Compare", name, side, 1))
            eall = engine.get(("BM_Compare", name, side, 0))
            if e1 is None or eall is None:
                continue
            print(f"{name:<21} {e1:10.3f} {eall:11.3f} {cv1:10.3f} {cvall:11.3f}"
                  f" {e1 / cv1:7.2f} {eall / cvall:10.2f} {e1 / eall:8.2f}  {note}")
        styles = sorted({k[1] for k in engine if k[0] == "BM_SampleStyle" and k[2] == side})
        if styles:
            print(f"\n{'sample style':<18} {'1 thread':>10} {'all':>11} {'speed-up':>9}"
                  f" {'first 1t':>10} {'first all':>10}")
            for label in styles:
                one = engine.get(("BM_SampleStyle", label, side, 1))
                every = engine.get(("BM_SampleStyle", label, side, 0))
                f1 = engine.get(("BM_FirstRender", label, side, 1), float("nan"))
                fall = engine.get(("BM_FirstRender", label, side, 0), float("nan"))
                print(f"{label:<18} {one:10.1f} {every:11.1f} {one / every:9.2f} {f1:10.1f} {fall:10.1f}")


if __name__ == "__main__":
    main()
