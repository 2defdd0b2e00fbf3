"""What bench/quality measures on a GIF, given the exact frames it was made of.

Each GIF is composited frame by frame as a browser shows it (Pillow), and the
picture shown at each reference frame's time is compared with that frame:
- PSNR over red, green and blue (mean: of the mean squared error of all frames);
- butteraugli's 3-norm (butteraugli_main, from libjxl-devtools): a model of the
  eye that weighs errors by what they hide behind (texture masks noise, flat
  areas show it) and where they sit in colour and frequency. PSNR scores
  dither noise and banding alike; the 3-norm reads the whole distance map and
  stresses its worst areas without being a single pixel's maximum, so it
  ranks dithering the way a viewer does. Lower is better;
- flicker: of the pixels whose source stays still between two successive
  frames (every channel within STILL_LEVELS), the share whose shown colour
  changes between the two GIF frames: what a viewer sees as crawl.
"""
import os
import subprocess

import numpy as np
from PIL import Image

STILL_LEVELS = 2


def load_rgb(path):
    with Image.open(path) as im:
        return np.asarray(im.convert("RGB"), dtype=np.int16)


def shown_frames(gif, count, latency_ms):
    """The composited picture shown at 0, latency, 2 * latency, ... ms: a
    tool that merges equal frames into a longer delay is still compared frame
    for frame."""
    shown = []
    with Image.open(gif) as im:
        starts, pictures, t = [], [], 0
        for k in range(getattr(im, "n_frames", 1)):
            im.seek(k)
            starts.append(t)
            pictures.append(np.asarray(im.convert("RGB"), dtype=np.int16))
            t += im.info.get("duration", latency_ms) or latency_ms
    at = 0
    for n in range(count):
        time = n * latency_ms
        while at + 1 < len(starts) and starts[at + 1] <= time:
            at += 1
        shown.append(pictures[at])
    return shown


def mse(a, b):
    d = (a - b).astype(np.int32)
    return float(np.mean(d * d))


def flicker(references, shown):
    """Share of source-still pixels whose shown colour changes; None without any."""
    still_total = changed_total = 0
    for k in range(1, len(references)):
        still = np.all(np.abs(references[k] - references[k - 1]) <= STILL_LEVELS, axis=2)
        moved = np.any(shown[k] != shown[k - 1], axis=2)
        still_total += int(still.sum())
        changed_total += int((still & moved).sum())
    return changed_total / still_total if still_total else None


def butteraugli(reference_png, picture, work):
    """butteraugli_main's 3-norm of `picture` against the reference PNG."""
    distorted = os.path.join(work, "butteraugli.png")
    Image.fromarray(picture.astype(np.uint8)).save(distorted)
    out = subprocess.run(["butteraugli_main", reference_png, distorted, "--pnorm", "3"],
                         check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
    for line in out.splitlines():
        if line.startswith("3-norm:"):
            return float(line.split(":")[1])
    raise RuntimeError("butteraugli_main printed no 3-norm")


def measure(gif, pngs, references, latency_ms, work, sampled):
    """Bytes, per-frame MSE, exact frames, flicker and the mean butteraugli
    3-norm over the frames at positions `sampled`."""
    shown = shown_frames(gif, len(references), latency_ms)
    mses = [mse(r, s) for r, s in zip(references, shown)]
    scores = [butteraugli(pngs[k], shown[k], work) for k in sampled]
    return {"bytes": os.path.getsize(gif), "mses": mses,
            "exact": sum(1 for m in mses if m == 0),
            "flicker": flicker(references, shown),
            "butteraugli": sum(scores) / len(scores) if scores else None}


def curve_at(points, size, key):
    """The value of `key` on the size/quality curve of `points` (dicts with
    "bytes") at `size` bytes, linear in log(bytes); None outside the curve."""
    pts = sorted((p["bytes"], p[key]) for p in points if p.get(key) is not None)
    for (b0, v0), (b1, v1) in zip(pts, pts[1:]):
        if b0 <= size <= b1:
            if b1 == b0:
                return v0
            f = (np.log(size) - np.log(b0)) / (np.log(b1) - np.log(b0))
            return v0 + f * (v1 - v0)
    return None
