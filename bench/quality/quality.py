#!/usr/bin/python3
"""GIF fidelity, size, flicker and time of Vaglo side by side with its peers.

For each clip, the frames that `vaglo-cli convert` captures are kept (its
frame files are the exact decoded frames) and written as PNG; every tool then
makes a GIF of exactly those frames, and each GIF is composited as a browser
shows it and compared with them (measures.py). Printed per tool: bytes, mean
and worst PSNR (RGB, "exact" where a frame is bit-exact), frames that came
back exact, butteraugli's 3-norm (lower is better), flicker (the share of
source-still pixels whose shown colour changes), wall time, and where gifski's
size/quality curve (qualities 50 to 100) reaches the row's byte count: how
far the row lies above it in PSNR and below it in butteraugli. A table of the
goals closes the run.

    bench/quality/quality.py [--cli build/bench/cli/vaglo-cli] [--gifski PATH]
                             [--clips natural,gradients,camera,screen,hd709,mixed]
                             [--butteraugli-frames 4] [--tools PREFIX,...] [--keep DIR]

Tools are rows of TOOLS below: a name and a function that makes the GIF from
the frame PNGs (or, for Vaglo, from the clip itself). Add a row to compare
another tool or another setting.

Needs: ffmpeg; gifsicle; butteraugli_main (libjxl-devtools); Debian's Python
with python3-pil and python3-numpy; gifski (`npm install gifski` in a scratch
folder ships a Linux binary in node_modules/gifski/bin/debian; pass it with
--gifski or put it on PATH); for recording the screen clip anew: Xvfb, xterm
and x11-apps.
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

import goals
import measures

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


def hd709_clip(work):
    """The camera picture at 1280 x 720, encoded as phones and cameras write
    HD: BT.709 matrix, limited range, tagged so."""
    path = os.path.join(work, "hd709.mp4")
    graph = ("mandelbrot=size=1280x720:rate=25:start_scale=0.3:end_scale=0.3:maxiter=200[m];"
             "gradients=size=1280x720:rate=25:speed=0.00001:c0=0x305070:c1=0xe0c080:c2=0x60a050[g];"
             "[m][g]blend=all_mode=softlight,loop=loop=-1:size=1:start=0[bg];"
             "testsrc2=size=240x180:rate=25[o];"
             "[bg][o]overlay=x='80+t*180':y='300+80*sin(t*2)',noise=alls=9:allf=t,"
             "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p")
    run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", graph, "-t", "5",
         "-c:v", "libx264", "-crf", "16", "-preset", "fast", "-colorspace", "bt709",
         "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv", path])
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


def mixed_clip(work):
    """The screen recording with a camera-like video playing in a window on
    it (noise and gradients, far more than 256 colours a frame): flat areas
    and text beside natural content, where dithering must be chosen by area."""
    path = os.path.join(work, "mixed.mkv")
    graph = ("mandelbrot=size=320x180:rate=25:start_scale=0.3:end_scale=0.2:maxiter=200[m];"
             "gradients=size=320x180:rate=25:speed=0.01:c0=0x305070:c1=0xe0c080:c2=0x60a050[g];"
             "[m][g]blend=all_mode=softlight,noise=alls=9:allf=t[v];"
             "[0:v][v]overlay=x=420:y=330:shortest=1,format=bgr0")
    run(["ffmpeg", "-v", "error", "-y", "-i", screen_clip(work),
         "-filter_complex", graph, "-t", "5", "-c:v", "ffv1", path])
    return path


CLIPS = {"natural": natural_clip, "gradients": gradients_clip, "camera": camera_clip,
         "screen": screen_clip, "hd709": hd709_clip, "mixed": mixed_clip}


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


def gifski(args, ctx, gif, *options):
    run([args.gifski, "--quiet", "-r", str(FPS), "-W", str(ctx["w"]), "-H", str(ctx["h"]),
         *options, "-o", gif] + ctx["pngs"])


def gifski_quality(quality):
    return lambda args, ctx, gif: gifski(args, ctx, gif, "--quality", str(quality))


# gifski's size/quality curve: each other row is read against it at its own bytes.
GIFSKI_CURVE = [(f"gifski --quality {q}", gifski_quality(q)) for q in (50, 60, 70, 80, 90, 100)]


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
] + GIFSKI_CURVE


# ---------------------------------------------------------------------------
# Measuring

def frame_size(png):
    out = run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
               "stream=width,height", "-of", "csv=p=0", png]).stdout.decode()
    w, h = out.strip().split(",")
    return int(w), int(h)


def psnr(mse):
    return math.inf if mse == 0 else 10 * math.log10(255 * 255 / mse)


def fmt_db(v):
    return "exact" if math.isinf(v) else f"{v:.2f}"


def fmt(v, pattern, missing="-"):
    return missing if v is None else pattern.format(v)


def sampled_frames(count, wanted):
    """`wanted` frame positions spread over `count`, the first included."""
    if wanted >= count:
        return list(range(count))
    return sorted({round(k * (count - 1) / max(wanted - 1, 1)) for k in range(wanted)})


def bench_clip(args, name, work):
    clip = CLIPS[name](work)
    ctx = {"clip": clip, "vaglo_frames": os.path.join(work, name + "-frames")}
    os.makedirs(ctx["vaglo_frames"], exist_ok=True)
    rows = []
    # Vaglo first: its frame files are the reference frames for everyone.
    for tool, make in TOOLS:
        if args.tools and tool != "vaglo" and not any(tool.startswith(t) for t in args.tools.split(",")):
            continue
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
            ctx["references"] = [measures.load_rgb(p) for p in ctx["pngs"]]
            ctx["sampled"] = sampled_frames(len(ctx["pngs"]), args.butteraugli_frames)
        result = measures.measure(gif, ctx["pngs"], ctx["references"], LATENCY_MS, work, ctx["sampled"])
        result["seconds"] = seconds
        result["psnr"] = psnr(sum(result["mses"]) / len(result["mses"]))
        result["worst"] = psnr(max(result["mses"]))
        ctx.setdefault("gifs", {})[tool] = gif
        rows.append((tool, result, None))
    curve = [r for tool, r, _ in rows if r and tool.startswith("gifski --quality")]
    print(f"\n{name}: {os.path.basename(clip)}, {ctx['w']}x{ctx['h']}, {len(ctx['pngs'])} frames"
          f" (one every {LATENCY_MS} ms from {START_S} s); butteraugli over frames "
          f"{','.join(str(k + 1) for k in ctx['sampled'])}")
    print(f"{'tool':38} {'bytes':>9} {'mean dB':>8} {'worst dB':>8} {'exact':>5} {'butter':>6}"
          f" {'flicker':>7} {'wall s':>6} {'dB vs gifski':>12} {'BA vs gifski':>12}")
    measured = {}
    for tool, r, error in rows:
        if r is None:
            print(f"{tool:38} failed: {error}")
            continue
        on_psnr = measures.curve_at(curve, r["bytes"], "psnr")
        on_ba = measures.curve_at(curve, r["bytes"], "butteraugli")
        r["vs_gifski_db"] = None if on_psnr is None else r["psnr"] - on_psnr
        r["vs_gifski_ba"] = None if on_ba is None or r["butteraugli"] is None else r["butteraugli"] - on_ba
        measured[tool] = r
        frames = len(r["mses"])
        print(f"{tool:38} {r['bytes']:9d} {fmt_db(r['psnr']):>8} {fmt_db(r['worst']):>8}"
              f" {r['exact']:>2}/{frames:<2} {fmt(r['butteraugli'], '{:.3f}'):>6}"
              f" {fmt(r['flicker'] and 100 * r['flicker'], '{:.1f}%'):>7} {r['seconds']:6.2f}"
              f" {fmt(r['vs_gifski_db'], '{:+.2f}', 'off curve'):>12}"
              f" {fmt(r['vs_gifski_ba'], '{:+.3f}', 'off curve'):>12}")
    return measured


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
    parser.add_argument("--clips", default="natural,gradients,camera,screen,hd709,mixed")
    parser.add_argument("--butteraugli-frames", type=int, default=4,
                        help="frames per GIF scored by butteraugli (spread over the clip)")
    parser.add_argument("--tools", help="only the rows starting with one of these (comma-separated);"
                        " the first row always runs")
    parser.add_argument("--keep", help="keep the clips, frames and GIFs in this folder")
    args = parser.parse_args()
    if not os.access(args.cli, os.X_OK):
        sys.exit(f"quality.py: no vaglo-cli at {args.cli} (build it first)")
    work = args.keep or tempfile.mkdtemp(prefix="vaglo-quality-")
    os.makedirs(work, exist_ok=True)
    try:
        results = {name: bench_clip(args, name, work) for name in args.clips.split(",")}
        goals.report(results)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
