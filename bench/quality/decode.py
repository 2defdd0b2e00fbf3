#!/usr/bin/env python3
"""How close decoded video frames come to the picture they were made from:
Vaglo's decode beside FFmpeg's default decode, on clips whose truth is known.

Each row is one RGB picture turned into a clip by FFmpeg's own scaler with a
given matrix, range, chroma layout and bit depth, stored losslessly (FFV1 in
Matroska, so that only the colour conversion is measured), tagged as FFmpeg
tags it or untagged. Vaglo's frame is the exact frame `vaglo-cli still`
keeps (--frames-dir); FFmpeg's is `ffmpeg -i CLIP -pix_fmt rgb24`, its
default. Printed per row: PSNR over red, green and blue (higher is closer),
butteraugli's 3-norm (lower is closer; the perceptual reading beside PSNR),
and which decode is closer to the picture.

    bench/quality/decode.py [--cli build/release/cli/vaglo-cli] [--keep DIR]

Pictures: "camera" is a photo from scikit-image (astronaut, coffee, chelsea;
Debian's python3-skimage), scaled to the row's size; "bars" is FFmpeg's
testsrc2, flat colours with pixel-sharp edges as on a screen.

Needs: ffmpeg, butteraugli_main (libjxl-devtools), python3-skimage.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data"

# name, picture, size, pixel format, matrix, range ("tv" limited, "pc" full), tagged
ROWS = [
    ("sd bt601 untagged",   "astronaut", "640x480",  "yuv420p",     "bt601",    "tv", False),
    ("hd bt709 limited",    "astronaut", "1280x720", "yuv420p",     "bt709",    "tv", True),
    ("hd bt709 untagged",   "astronaut", "1280x720", "yuv420p",     "bt709",    "tv", False),
    ("sd full range",       "astronaut", "640x480",  "yuv420p",     "bt601",    "pc", True),
    ("hd 10-bit 4:2:0",     "astronaut", "1280x720", "yuv420p10le", "bt709",    "tv", True),
    ("hd 4:4:4",            "astronaut", "1280x720", "yuv444p",     "bt709",    "tv", True),
    ("hd bt2020 10-bit",    "astronaut", "1280x720", "yuv420p10le", "bt2020",   "tv", True),
    ("odd 720x405 4:2:0",   "astronaut", "720x405",  "yuv420p",     "bt601",    "tv", True),
    ("coffee hd bt709",     "coffee",    "1280x720", "yuv420p",     "bt709",    "tv", True),
    ("chelsea hd bt709",    "chelsea",   "1280x720", "yuv420p",     "bt709",    "tv", True),
    ("bars hd bt709",       "bars",      "1280x720", "yuv420p",     "bt709",    "tv", True),
    ("bars sd bt601",       "bars",      "640x480",  "yuv420p",     "bt601",    "tv", True),
]

TAG_MATRIX = {"bt601": "smpte170m", "bt709": "bt709", "bt2020": "bt2020nc"}
SCALE_MATRIX = {"bt601": "bt601", "bt709": "bt709", "bt2020": "bt2020"}


def run(cmd):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def truth_picture(work, picture, size):
    path = os.path.join(work, f"truth-{picture}-{size}.png")
    if os.path.exists(path):
        return path
    w, h = size.split("x")
    if picture == "bars":
        src = ["-f", "lavfi", "-i", f"testsrc2=size={size}:rate=1", "-frames:v", "1"]
        scale = "format=rgb24"
    else:
        src = ["-i", os.path.join(SKIMAGE, picture + ".png")]
        scale = f"scale={w}:{h}:flags=lanczos,format=rgb24"
    run(["ffmpeg", "-v", "error", "-y", *src, "-vf", scale, path])
    return path


def make_clip(work, name, truth, fmt, matrix, rng, tagged):
    path = os.path.join(work, name.replace(" ", "_").replace(":", "") + ".mkv")
    scale = (f"scale=out_color_matrix={SCALE_MATRIX[matrix]}:out_range={rng}:"
             f"flags=bicubic+accurate_rnd+full_chroma_inp,format={fmt}")
    tags = ["-colorspace", TAG_MATRIX[matrix], "-color_range", rng] if tagged else []
    run(["ffmpeg", "-v", "error", "-y", "-loop", "1", "-i", truth, "-t", "0.4", "-r", "25",
         "-vf", scale, *tags, "-c:v", "ffv1", path])
    return path


def vaglo_frame(cli, clip, work):
    frames = tempfile.mkdtemp(dir=work)
    run([cli, "still", clip, "--at", "0", "-o", os.path.join(frames, "still.jpg"),
         "--frames-dir", frames])
    png = clip + ".vaglo.png"
    run(["ffmpeg", "-v", "error", "-y", "-i", os.path.join(frames, "0.bmp"), "-pix_fmt", "rgb24", png])
    return png


def ffmpeg_frame(clip):
    png = clip + ".ffmpeg.png"
    run(["ffmpeg", "-v", "error", "-y", "-i", clip, "-frames:v", "1", "-pix_fmt", "rgb24", png])
    return png


def psnr(truth, png):
    out = subprocess.run(["ffmpeg", "-i", truth, "-i", png, "-lavfi",
                          "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr", "-f", "null", "-"],
                         check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE).stderr.decode()
    value = out.rsplit("average:", 1)[1].split()[0]
    return float("inf") if value == "inf" else float(value)


def butteraugli(truth, png):
    out = run(["butteraugli_main", truth, png]).stdout.decode()
    for line in out.splitlines():
        if "3-norm" in line:
            return float(line.split(":")[1])
    raise RuntimeError("butteraugli printed no 3-norm: " + out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--cli", default=os.path.join(ROOT, "build/release/cli/vaglo-cli"))
    ap.add_argument("--keep", help="keep the pictures, clips and frames in this folder")
    args = ap.parse_args()
    for tool in ("ffmpeg", "butteraugli_main"):
        if not shutil.which(tool):
            sys.exit(f"decode.py: {tool} is needed")
    work = args.keep or tempfile.mkdtemp(prefix="vaglo-decode-")
    os.makedirs(work, exist_ok=True)
    print(f"{'clip':<20} {'Vaglo dB':>9} {'FFmpeg dB':>9} {'Vaglo BA':>9} {'FFmpeg BA':>9}  closer")
    try:
        for name, picture, size, fmt, matrix, rng, tagged in ROWS:
            truth = truth_picture(work, picture, size)
            clip = make_clip(work, name, truth, fmt, matrix, rng, tagged)
            ours, theirs = vaglo_frame(args.cli, clip, work), ffmpeg_frame(clip)
            p_ours, p_theirs = psnr(truth, ours), psnr(truth, theirs)
            b_ours, b_theirs = butteraugli(truth, ours), butteraugli(truth, theirs)
            by_psnr = "Vaglo" if p_ours > p_theirs + 0.01 else "FFmpeg" if p_theirs > p_ours + 0.01 else "equal"
            by_ba = "Vaglo" if b_ours < b_theirs - 0.01 else "FFmpeg" if b_theirs < b_ours - 0.01 else "equal"
            print(f"{name:<20} {p_ours:9.2f} {p_theirs:9.2f} {b_ours:9.3f} {b_theirs:9.3f}  "
                  f"PSNR: {by_psnr}, butteraugli: {by_ba}", flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
