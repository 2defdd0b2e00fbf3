#!/usr/bin/env python3
"""GIF fidelity, size and time of Vaglo side by side with its peers.

For each clip, the frames that `vaglo-cli convert` captures are kept (its
frame files are the exact decoded frames) and written as PNG; every tool then
makes a GIF of exactly those frames, and each GIF is decoded by FFmpeg and
compared with them. Printed per tool: bytes, mean and worst PSNR over the
frames (RGB, "exact" where a frame is bit-exact), frames that came back
exact, and wall time.

    bench/quality/quality.py [--cli build/bench/cli/vaglo-cli] [--gifski PATH]
                             [--clips natural,gradients,camera,screen] [--keep DIR]

Tools are rows of TOOLS below: a name and a function that makes the GIF from
the frame PNGs (or, for Vaglo, from the clip itself). Add a row to compare
another tool or another setting.

Needs: ffmpeg; gifsicle; gifski (`npm install gifski` in a scratch folder ships a Linux
binary; pass it with --gifski or put it on PATH); for recording the screen
clip anew: Xvfb, xterm and x11-apps.
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Every clip is captured from START for FRAMES frames, one every LATENCY ms.
START_S = 1.0
LATENCY_MS = 200
FRAMES = 16
FPS = 1000 // LATENCY_MS  # the peers get the frames at Vaglo's frame delay


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


# ---------------------------------------------------------------------------
# Clips

def synthetic_clip(work, name, grain):
    """A slow Mandelbrot zoom (colour ramps, endless fine detail) blended
    with a moving sunlit gradient, optionally with film grain, encoded as a
    camera would (H.264, 4:2:0)."""
    path = os.path.join(work, name + ".mp4")
    graph = ("mandelbrot=size=640x360:rate=25:start_scale=0.6:end_scale=0.2:maxiter=200[m];"
             "gradients=size=640x360:rate=25:speed=0.02:c0=0x203080:c1=0xf0c060:c2=0x40a040[g];"
             "[m][g]blend=all_mode=softlight" + (",noise=alls=5:allf=t" if grain else "") +
             ",format=yuv420p")
    run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", graph, "-t", "5",
         "-c:v", "libx264", "-crf", "16", "-preset", "fast", path])
    return path


def natural_clip(work):
    """Fine detail and smooth gradients under grain, like camera footage."""
    return synthetic_clip(work, "natural", grain=True)


def gradients_clip(work):
    """The same without grain: where banding and dithering noise show most."""
    return synthetic_clip(work, "gradients", grain=False)


def camera_clip(work):
    """A fixed camera: a still, detailed picture with a small object moving
    across it, under sensor noise (about 2.5 levels) that changes every
    frame, encoded as a camera would (H.264, 4:2:0)."""
    path = os.path.join(work, "camera.mp4")
    graph = ("mandelbrot=size=640x360:rate=25:start_scale=0.3:end_scale=0.3:maxiter=200[m];"
             "gradients=size=640x360:rate=25:speed=0.00001:c0=0x305070:c1=0xe0c080:c2=0x60a050[g];"
             "[m][g]blend=all_mode=softlight,loop=loop=-1:size=1:start=0[bg];"
             "testsrc2=size=120x90:rate=25[o];"
             "[bg][o]overlay=x='40+t*90':y='150+40*sin(t*2)',noise=alls=9:allf=t,format=yuv420p")
    run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", graph, "-t", "5",
         "-c:v", "libx264", "-crf", "16", "-preset", "fast", path])
    return path


def screen_clip(work):
    """A screen recording of a real X session, kept in tests/data: made once
    by record_screen.sh (Xvfb, xterm, xclock, xeyes, ffmpeg x11grab)."""
    stored = os.path.join(ROOT, "tests", "data", "media", "screen-x11.mkv")
    if os.path.exists(stored):
        return stored
    path = os.path.join(work, "screen.mkv")
    run([os.path.join(HERE, "record_screen.sh"), path])
    return path


CLIPS = {"natural": natural_clip, "gradients": gradients_clip, "camera": camera_clip,
         "screen": screen_clip}


# ---------------------------------------------------------------------------
# Tools: each makes `gif` from the frame PNGs in `pngs` (frame%02d.png) of
# size w x h; Vaglo works from the clip.

def vaglo(args, ctx, gif, *options):
    run([args.cli, "convert", ctx["clip"], "-o", gif, "--start", str(START_S),
         "--end", str(START_S + FRAMES * LATENCY_MS / 1000.0), "--latency", str(LATENCY_MS),
         "--frames-dir", ctx["vaglo_frames"]] + list(options))


def vaglo_nearest(args, ctx, gif):
    vaglo(args, ctx, gif, "--dither", "nearest")


def vaglo_with(*options):
    return lambda args, ctx, gif: vaglo(args, ctx, gif, *options)


def gifsicle_on(row, *options):
    """gifsicle -O3 (and its options) applied to the GIF of an earlier row."""
    return lambda args, ctx, gif: run(["gifsicle", "-O3", *options, ctx["gifs"][row], "-o", gif])


def ffmpeg_single(args, ctx, gif):
    run(["ffmpeg", "-v", "error", "-y", "-framerate", str(FPS), "-i", ctx["pattern"], "-vf",
         "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1", gif])


def ffmpeg_diff(args, ctx, gif):
    run(["ffmpeg", "-v", "error", "-y", "-framerate", str(FPS), "-i", ctx["pattern"], "-vf",
         "split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=diff_mode=rectangle",
         gif])


def gifski(args, ctx, gif):
    run([args.gifski, "--quiet", "-r", str(FPS), "-W", str(ctx["w"]), "-H", str(ctx["h"]),
         "-o", gif] + ctx["pngs"])


TOOLS = [
    ("vaglo", vaglo),  # first: its frame files are everyone's reference
    ("vaglo --dither nearest", vaglo_nearest),
    ("vaglo --smaller-size", vaglo_with("--smaller-size")),
    # The window's "Smaller Size": choosing it selects nearest-colour dithering.
    ("vaglo --smaller-size --dither nearest", vaglo_with("--smaller-size", "--dither", "nearest")),
    ("vaglo --tolerance 0", vaglo_with("--tolerance", "0")),
    ("vaglo --tolerance 8", vaglo_with("--tolerance", "8")),
    ("vaglo --smaller-size --lossy 32", vaglo_with("--smaller-size", "--lossy", "32")),
    ("gifsicle -O3 on vaglo", gifsicle_on("vaglo")),
    ("gifsicle -O3 on --smaller-size", gifsicle_on("vaglo --smaller-size")),
    ("gifsicle -O3 --lossy=80 on vaglo", gifsicle_on("vaglo", "--lossy=80")),
    ("gifsicle -O3 --lossy=80 on --smaller", gifsicle_on("vaglo --smaller-size", "--lossy=80")),
    ("ffmpeg palettegen single", ffmpeg_single),
    ("ffmpeg palettegen diff+rect", ffmpeg_diff),
    ("gifski (default)", gifski),
]


# ---------------------------------------------------------------------------
# Measuring

def frame_size(png):
    out = run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
               "stream=width,height", "-of", "csv=p=0", png]).stdout.decode()
    w, h = out.strip().split(",")
    return int(w), int(h)


def psnr_per_frame(gif, pattern, work):
    """Per-frame mean squared error over red, green and blue of each
    reference PNG against the GIF frame shown at its time (FFmpeg decodes
    the GIF; a tool that merges equal frames into a longer delay is still
    compared frame for frame)."""
    stats = os.path.join(work, "psnr.txt")
    graph = "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr=stats_file=" + stats
    run(["ffmpeg", "-v", "error", "-y", "-framerate", str(FPS), "-i", pattern, "-i", gif,
         "-lavfi", graph, "-f", "null", "-"])
    mses = []
    with open(stats) as f:
        for line in f:
            fields = dict(kv.split(":", 1) for kv in line.split() if ":" in kv)
            mses.append(float(fields["mse_avg"]))
    return mses


def psnr(mse):
    return math.inf if mse == 0 else 10 * math.log10(255 * 255 / mse)


def fmt_db(v):
    return "exact" if math.isinf(v) else f"{v:.2f}"


def bench_clip(args, name, work):
    clip = CLIPS[name](work)
    ctx = {"clip": clip, "vaglo_frames": os.path.join(work, name + "-frames")}
    os.makedirs(ctx["vaglo_frames"], exist_ok=True)
    rows = []
    results = {}
    # Vaglo first: its frame files are the reference frames for everyone.
    for tool, make in TOOLS:
        gif = os.path.join(work, f"{name}-{len(rows)}-{tool.split()[0]}.gif")
        began = time.monotonic()
        try:
            make(args, ctx, gif)
        except (subprocess.CalledProcessError, OSError) as error:
            detail = getattr(error, "stderr", b"") or b""
            rows.append((tool, None, str(error) + " " + detail.decode(errors="replace")[:200]))
            continue
        seconds = time.monotonic() - began
        if "pattern" not in ctx:
            ctx.update(reference_pngs(ctx["vaglo_frames"], work, name))
        mses = psnr_per_frame(gif, ctx["pattern"], work)
        results[tool] = gif
        ctx.setdefault("gifs", {})[tool] = gif
        rows.append((tool, (os.path.getsize(gif), mses, seconds), None))
    print(f"\n{name}: {os.path.basename(clip)}, {ctx['w']}x{ctx['h']}, {len(ctx['pngs'])} frames"
          f" (one every {LATENCY_MS} ms from {START_S} s)")
    print(f"{'tool':38} {'bytes':>10} {'mean dB':>8} {'worst dB':>8} {'exact':>6} {'wall s':>7}")
    for tool, measured, error in rows:
        if measured is None:
            print(f"{tool:38} failed: {error}")
            continue
        size, mses, seconds = measured
        frames = len(mses)
        mean_mse = sum(mses) / frames if frames else math.nan
        # Mean PSNR: of the mean squared error over all frames; worst: the
        # frame with the largest error.
        print(f"{tool:38} {size:10d} {fmt_db(psnr(mean_mse)):>8} {fmt_db(psnr(max(mses))):>8}"
              f" {sum(1 for m in mses if m == 0):>3}/{frames:<2} {seconds:7.2f}")
        if frames != len(ctx["pngs"]):
            print(f"{'':38} (decoded {frames} frames, expected {len(ctx['pngs'])})")
    return results


def reference_pngs(frames_dir, work, name):
    """The frame files Vaglo kept, as PNG (frame01.png, ...)."""
    out = os.path.join(work, name + "-png")
    os.makedirs(out, exist_ok=True)
    pngs = []
    for n in range(1, FRAMES + 1):
        src = os.path.join(frames_dir, f"frame{n}.bmp")
        if not os.path.exists(src):
            break
        png = os.path.join(out, f"frame{n:02d}.png")
        run(["ffmpeg", "-v", "error", "-y", "-i", src, "-pix_fmt", "rgb24", png])
        pngs.append(png)
    if not pngs:
        raise SystemExit("quality.py: vaglo-cli kept no frame files")
    w, h = frame_size(pngs[0])
    return {"pngs": pngs, "pattern": os.path.join(out, "frame%02d.png"), "w": w, "h": h}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", default=os.path.join(ROOT, "build/bench/cli/vaglo-cli"))
    parser.add_argument("--gifski", default=shutil.which("gifski") or "gifski")
    parser.add_argument("--clips", default="natural,gradients,camera,screen")
    parser.add_argument("--keep", help="keep the clips, frames and GIFs in this folder")
    args = parser.parse_args()
    if not os.access(args.cli, os.X_OK):
        sys.exit(f"quality.py: no vaglo-cli at {args.cli} (build it first)")
    work = args.keep or tempfile.mkdtemp(prefix="vaglo-quality-")
    os.makedirs(work, exist_ok=True)
    try:
        for name in args.clips.split(","):
            bench_clip(args, name, work)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
