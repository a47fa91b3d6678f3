#!/usr/bin/python3
"""Side by side: the engine's comparison benchmarks (engine_bench) against
OpenCV doing the same work on the same sizes, each with one thread and with
every processor. The two are timed by turns, row by row and thread count by
thread count (the engine's row, then OpenCV's), so that on a busy machine
each ratio compares figures taken at the same moment; both sides' figures
are the best of single runs, so a run held up by another program does not
count. The one-thread figures of both sides are taken on the same
processor: on a shared or virtual machine one processor can be steadily
slower than another, and a ratio of figures from two of them would measure
the machine; OpenCV's thread pool is started on every processor first.
The deformations run warm (the tables a kind keeps from its last run
reused) and with those tables built again before each run, as after an
edit of the kind's record (rows "... rebuilt"), these beside the same
remap and beside OpenCV making its field in NumPy first, which a user of
OpenCV must do after such an edit. Prints the table, the ratios and the
load average at the start and the end of each size.

Usage: compare_opencv.py ENGINE_BENCH SIDE [SIDE ...]
"""
import json
import os
import subprocess
import sys
import tempfile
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


ALL_PROCESSORS = frozenset(os.sched_getaffinity(0))


_pool_started = False


def use_threads(threads):
    """Sets OpenCV's thread count for the engine's `threads` (1: one, 0:
    all) and keeps this thread, with the engine_bench runs it starts, on
    one processor for one thread and on every processor otherwise."""
    global _pool_started
    if not _pool_started:
        # OpenCV's thread pool takes its size from the processors this
        # thread may use when it first starts: start it on all of them.
        cv2.setNumThreads(len(ALL_PROCESSORS))
        cv2.GaussianBlur(np.zeros((512, 512, 4), np.uint8), (7, 7), 0)
        _pool_started = True
    os.sched_setaffinity(0, {min(ALL_PROCESSORS)} if threads == 1 else ALL_PROCESSORS)
    cv2.setNumThreads(0 if threads == 1 else len(ALL_PROCESSORS))  # 0: sequential


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])


class Engine:
    """Runs engine_bench one benchmark at a time."""

    def __init__(self, path):
        self.path = path
        # The comparison rows by label: their index is the first argument.
        found = self.run(r"BM_Compare/[0-9]+/1024/1/", "0.000001")
        self.index = {label: int(name.split("/")[1]) for name, label in found.keys()}
        # The rows that also run with their tables rebuilt.
        cold = self.run(r"BM_CompareCold/[0-9]+/1024/1/", "0.000001")
        self.cold = {label for _, label in cold.keys()}

    def run(self, pattern, min_time=None, repeats=1):
        """{(name, label): ms} of the benchmarks whose names match pattern,
        the best of `repeats` runs."""
        with tempfile.NamedTemporaryFile(suffix=".json") as out:
            cmd = [self.path, f"--benchmark_filter={pattern}", f"--benchmark_out={out.name}",
                   "--benchmark_out_format=json"]
            if min_time:
                cmd.append(f"--benchmark_min_time={min_time}")
            if repeats > 1:
                cmd.append(f"--benchmark_repetitions={repeats}")
            done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if done.returncode != 0:
                sys.exit(f"{' '.join(cmd)} failed:\n{done.stderr}")
            text = open(out.name).read()
        # No output: no benchmark matched (an engine_bench without the row).
        data = json.loads(text) if text.strip() else {"benchmarks": []}
        rows = {}
        for b in data["benchmarks"]:
            if b.get("run_type") == "aggregate":
                continue
            ms = b["real_time"] / {"ms": 1.0, "us": 1e3, "ns": 1e6, "s": 1e-3}[b.get("time_unit", "ns")]
            key = (b["run_name"], b.get("label", ""))
            rows[key] = min(rows.get(key, ms), ms)
        return rows

    def compare(self, label, side, threads, cold=False):
        """The engine's time for the comparison row `label`, or None: the
        best of REPEATS + 1 single runs (the first warms up), as OpenCV's
        figures are the best of single runs; with cold, each run a first
        run."""
        if label not in self.index or (cold and label not in self.cold):
            return None
        bench = "BM_CompareCold" if cold else "BM_Compare"
        rows = self.run(f"^{bench}/{self.index[label]}/{side}/{threads}/real_time$", "0.000001", REPEATS + 1)
        return next(iter(rows.values()), None)


def deformation_fields(side, rng):
    """Makers of the source positions of the engine's six deformations with
    their default records (as bench_compare runs them) on a side x side
    canvas, for remap: the same fields, so that OpenCV reads the picture in
    the same order (the roundings need not be the engine's). Each maker
    works its field out from nothing, as a user of OpenCV would after an
    edit of the record."""
    def grid():
        return np.mgrid[0:side, 0:side].astype(np.float64)

    # Twirl and Pinch: one cell, the box inside a margin of 4, its inscribed
    # circle; outside it every pixel shows itself.
    lo, hi = 4, side - 4
    c = (lo + hi - 1) * 0.5
    radius = (hi - lo) * 0.5

    def cell():
        ys, xs = grid()
        dx, dy = xs - c, ys - c
        d = np.sqrt(dx * dx + dy * dy)
        inside = (d < radius) & (xs >= lo) & (xs < hi) & (ys >= lo) & (ys < hi)
        return xs, ys, dx, dy, d, inside

    def twirl():
        xs, ys, dx, dy, d, inside = cell()
        t = 1 - d / radius
        a = t * t * -np.pi  # angle 120, locked
        ca, sa = np.cos(a), np.sin(a)
        return (np.where(inside, dx * ca - dy * sa + c, xs), np.where(inside, dy * ca + dx * sa + c, ys))

    def pinch():
        xs, ys, dx, dy, d, inside = cell()
        with np.errstate(divide="ignore", invalid="ignore"):
            f = np.sin(d * 1.57 / radius) ** (120 / 360)  # height 120, locked
        return (np.where(inside, f * dx + c, xs), np.where(inside, f * dy + c, ys))

    def waves():
        # Amplitude 255, length 32, phase 0, about the integer centre.
        ys, xs = grid()
        half = side // 2
        s = np.sin(np.sqrt((xs - half) ** 2 + (ys - half) ** 2) * (32 / 256)) * 255 / 32
        return (xs + 15 + s, ys + 15 + s)

    def sine():
        # Amplitudes 32, two periods each way.
        ys, xs = grid()
        return (xs + 32 + 32 * np.sin(ys * np.pi / (side / 4)), ys + 32 + 32 * np.cos(xs * np.pi / (side / 4)))

    # Distortion by Buffer: the benchmark's buffer holds random bytes, so each
    # pixel's brightness (0..254) is as good as random.
    b = rng.integers(0, 255, (side, side)).astype(np.float64)

    def by_buffer():
        ys, xs = grid()
        return (xs + 32 + 32 * np.sin(b * np.pi / 113), ys + 32 + 32 * np.cos(b * np.pi / 113))

    def kaleidoscope():
        # Zoom 2, eight faces, no offset. Each quarter of a cell shows the
        # source triangle of side/4 mirrored: in half-cell units the point
        # (x, y), mirrored into the quarter's first corner, reads the texture
        # point (min, max).
        ys, xs = grid()
        cell_side = -(-side // 2)
        hw = -(-side // 4)
        lx, ly = (xs % cell_side) / hw, (ys % cell_side) / hw
        qx, qy = np.floor(lx), np.floor(ly)
        mx = np.where(qx % 2 == 1, 1 - (lx - qx), lx - qx)
        my = np.where(qy % 2 == 1, 1 - (ly - qy), ly - qy)
        unit = side / 4
        return (np.minimum(mx, my) * unit, np.maximum(mx, my) * unit)

    def single(make):
        return lambda: tuple(f.astype(np.float32) for f in make())

    return {"Twirl": single(twirl), "Pinch": single(pinch), "Waves": single(waves),
            "Sine Distortion": single(sine), "Distortion by Buffer": single(by_buffer),
            "Kaleidoscope": single(kaleidoscope)}


FIELD_MADE = {}
FIELD_REPEATS = 3  # the field in NumPy takes seconds at 4096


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

    # The deformations' peer: a bilinear remap with a wrapping border over
    # the kind's own field, computed beforehand; FIELD_MADE[name] makes the
    # field and remaps, the peer of the rows whose tables are built again.
    def remap(field):
        map_x, map_y = field
        return lambda: cv2.remap(a, map_x, map_y, cv2.INTER_LINEAR, dst=out, borderMode=cv2.BORDER_WRAP)

    FIELD_MADE.clear()
    for name, make in deformation_fields(side, rng).items():
        ops.append((name, remap(make()), "remap, same field"))
        FIELD_MADE[name] = lambda make=make: remap(make())()
    # The peer these rows had before, one twist about the centre for every
    # kind, for reference (no engine row of this name).
    ys, xs = np.mgrid[0:side, 0:side].astype(np.float32)
    angle = np.float32(0.5) * np.exp(-((xs - side / 2) ** 2 + (ys - side / 2) ** 2) / np.float32(side * side / 8))
    twist = ((np.cos(angle) * (xs - side / 2) - np.sin(angle) * (ys - side / 2) + side / 2).astype(np.float32),
             (np.sin(angle) * (xs - side / 2) + np.cos(angle) * (ys - side / 2) + side / 2).astype(np.float32))
    ops.append(("remap of one twist", remap(twist), "the former peer of every deformation"))
    ops += filter_rows(a, out, side)
    return ops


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


def style_rows(engine, side):
    """The sample styles rendered whole, engine only."""
    rows = engine.run(f"^BM_(SampleStyle|FirstRender)/[0-9]+/{side}/[01]/")
    table = {}
    for (name, label), ms in rows.items():
        kind, _, _, threads = name.split("/")[:4]
        table.setdefault(label, {})[(kind, threads)] = ms
    return table


def main():
    engine = Engine(sys.argv[1])
    sides = [int(s) for s in sys.argv[2:]] or [1024]
    print(f"OpenCV {cv2.__version__}, {len(ALL_PROCESSORS)} processors; best of {REPEATS} runs (ms);"
          f" engine and OpenCV timed by turns, one thread on processor {min(ALL_PROCESSORS)}")
    for side in sides:
        print(f"\n{side} x {side} RGBA (load {load()})")
        print(f"{'operation':<30} {'engine 1t':>10} {'engine all':>11} {'OpenCV 1t':>10} {'OpenCV all':>11}"
              f" {'e1/cv1':>7} {'eall/cvall':>10} {'e1/eall':>8}  OpenCV call")
        for name, fn, note in opencv_rows(side):
            figures, cold = [], []
            for threads in (1, 0):
                use_threads(threads)
                figures.append(engine.compare(name, side, threads))
                cold.append(engine.compare(name, side, threads, cold=True))
                figures.append(best_ms(fn))
            e1, cv1, eall, cvall = figures
            if e1 is None or eall is None:
                print(f"{name:<30} {'':10} {'':11} {cv1:10.3f} {cvall:11.3f} {'':7} {'':10} {'':8}  {note}")
                continue
            print(f"{name:<30} {e1:10.3f} {eall:11.3f} {cv1:10.3f} {cvall:11.3f}"
                  f" {e1 / cv1:7.2f} {eall / cvall:10.2f} {e1 / eall:8.2f}  {note}", flush=True)
            if None not in cold:
                c1, call = cold
                print(f"{name + ' rebuilt':<30} {c1:10.3f} {call:11.3f} {cv1:10.3f} {cvall:11.3f}"
                      f" {c1 / cv1:7.2f} {call / cvall:10.2f} {c1 / call:8.2f}  {note}", flush=True)
                # The same against OpenCV making its field too, as after an
                # edit it must.
                made = []
                for threads in (1, 0):
                    use_threads(threads)
                    made.append(best_ms(FIELD_MADE[name], FIELD_REPEATS))
                m1, mall = made
                print(f"{name + ' rebuilt':<30} {c1:10.3f} {call:11.3f} {m1:10.3f} {mall:11.3f}"
                      f" {c1 / m1:7.2f} {call / mall:10.2f} {c1 / call:8.2f}  field made in NumPy, then remap",
                      flush=True)
        styles = style_rows(engine, side)
        if styles:
            print(f"\n{'sample style':<18} {'1 thread':>10} {'all':>11} {'speed-up':>9}"
                  f" {'first 1t':>10} {'first all':>10}")
            nan = float("nan")
            for label in sorted(styles):
                s = styles[label]
                one, every = s.get(("BM_SampleStyle", "1"), nan), s.get(("BM_SampleStyle", "0"), nan)
                f1, fall = s.get(("BM_FirstRender", "1"), nan), s.get(("BM_FirstRender", "0"), nan)
                print(f"{label:<18} {one:10.1f} {every:11.1f} {one / every:9.2f} {f1:10.1f} {fall:10.1f}")
        print(f"(load at the end: {load()})")


if __name__ == "__main__":
    main()
