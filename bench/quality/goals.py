"""The goals of bench/quality, read from one run: each met, or missed by how much.

`results` maps a clip name to {tool: measured row} as quality.py prints them.
The time goal is bench/convert.sh's: there both tools start from the video.
"""
import math

NATURAL = ("natural", "gradients", "camera", "hd709")
BARE = "vaglo"
SMALLER = "vaglo --smaller-size"
GIFSKI = "gifski (default)"
FFMPEG_DIFF = "ffmpeg palettegen diff+rect"


def _row(lines, goal, clip, measured, target, missed_by):
    verdict = "met" if missed_by is None else f"missed by {missed_by}"
    lines.append(f"{goal:44} {clip:9} {measured:30} {target:22} {verdict}")


def _at_most(value, limit, unit):
    return None if value <= limit else f"{value - limit:.2f}{unit}"


def report(results):
    lines = []
    get = lambda clip, tool: results.get(clip, {}).get(tool)

    screen = results.get("screen", {})
    bare, diff, smaller, gifski = (screen.get(t) for t in (BARE, FFMPEG_DIFF, SMALLER, GIFSKI))
    if bare and diff:
        frames = len(bare["mses"])
        _row(lines, "bare convert lossless", "screen", f"{bare['exact']}/{frames} frames exact",
             "all exact", None if bare["exact"] == frames else f"{frames - bare['exact']} frames")
        ratio = bare["bytes"] / diff["bytes"]
        _row(lines, "bare convert bytes <= FFmpeg diff+rect", "screen",
             f"{bare['bytes']} vs {diff['bytes']} ({ratio:.2f}x)", "<= 1.00x", _at_most(ratio, 1.0, "x"))
    if smaller and gifski:
        ratio = smaller["bytes"] / gifski["bytes"]
        _row(lines, "Smaller Size bytes <= gifski default", "screen",
             f"{smaller['bytes']} vs {gifski['bytes']} ({ratio:.2f}x)", "<= 1.00x", _at_most(ratio, 1.0, "x"))
        gain = smaller["psnr"] - gifski["psnr"]
        _row(lines, "Smaller Size PSNR > gifski default", "screen",
             f"{smaller['psnr']:.2f} vs {gifski['psnr']:.2f} dB", "> +0.00 dB",
             None if gain > 0 else f"{-gain:.2f} dB")

    for clip in NATURAL:
        r = get(clip, BARE)
        if not r:
            continue
        db, ba = r.get("vs_gifski_db"), r.get("vs_gifski_ba")
        _row(lines, "bare convert above gifski's curve", clip,
             "off the curve" if db is None else f"{db:+.2f} dB at {r['bytes']} bytes", ">= +1.00 dB",
             "(off the curve)" if db is None else None if db >= 1.0 else f"{1.0 - db:.2f} dB")
        _row(lines, "bare convert butteraugli <= gifski's curve", clip,
             "off the curve" if ba is None else f"{ba:+.3f} (3-norm)", "<= +0.000",
             "(off the curve)" if ba is None else _at_most(ba, 0.0, ""))

    for clip in ("camera", "hd709"):
        r, s = get(clip, BARE), get(clip, SMALLER)
        if not (r and s):
            continue
        saved = 1 - s["bytes"] / r["bytes"]
        _row(lines, "Smaller Size >= 30 % fewer bytes than bare", clip, f"{100 * saved:.1f} % fewer",
             ">= 30.0 %", None if saved >= 0.30 else f"{100 * (0.30 - saved):.1f} %")
        loss = r["psnr"] - s["psnr"]
        _row(lines, "Smaller Size <= 0.30 dB below bare", clip, f"{loss:.2f} dB below", "<= 0.30 dB",
             _at_most(loss, 0.30, " dB"))

    for clip in ("camera", "screen", "mixed", "hd709"):
        r, g = get(clip, BARE), get(clip, GIFSKI)
        if not (r and g) or r["flicker"] is None or g["flicker"] is None:
            continue
        half = g["flicker"] / 2
        _row(lines, "bare convert flicker <= half of gifski's", clip,
             f"{100 * r['flicker']:.2f} % vs {100 * g['flicker']:.2f} %", f"<= {100 * half:.2f} %",
             _at_most(100 * r["flicker"], 100 * half, "%"))
        if not math.isinf(r["psnr"]) or not math.isinf(g["psnr"]):
            loss = g["psnr"] - r["psnr"]
            _row(lines, "  ... at no PSNR loss against gifski default", clip,
                 f"{r['psnr']:.2f} vs {g['psnr']:.2f} dB", ">= gifski", _at_most(loss, 0.0, " dB"))

    print("\nGoals")
    print(f"{'goal':44} {'clip':9} {'measured':30} {'target':22} verdict")
    for line in lines:
        print(line)
