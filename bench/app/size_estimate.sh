#!/usr/bin/env bash
# The window's expected GIF size against the size built, on the quality
# benchmark's clips (16 frames, one every 200 ms from 1 s, as it captures
# them), in Best Quality and Smaller Size:
#   bench/app/size_estimate.sh [BENCH_PROGRAM]     (default build/release/bench/app/bench_size_estimate)
set -euo pipefail
cd "$(dirname "$0")/../.."
program=${1:-build/release/bench/app/bench_size_estimate}
[ -x "$program" ] || { echo "size_estimate.sh: no $program (build with -DVAGLO_BUILD_BENCH=ON)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-10s %-13s %10s %10s %7s %8s\n' clip quality expected built ratio seconds
for clip in natural gradients camera screen hd709; do
  path=$(python3 -c "import sys; sys.path.insert(0, 'bench/quality'); import quality; print(quality.CLIPS['$clip']('$work'))")
  frames=$work/$clip
  mkdir -p "$frames"
  ffmpeg -v error -ss 1 -i "$path" -vf fps=5 -frames:v 16 -pix_fmt bgr24 "$frames/frame%d.bmp"
  for quality in best smaller; do
    flag=(); [ "$quality" = smaller ] && flag=(--smaller-size)
    read -r _ expected _ built _ ratio _ seconds < <("$program" "$frames" 200 "${flag[@]}")
    printf '%-10s %-13s %10s %10s %7s %8s\n' "$clip" "$quality" "$expected" "$built" "$ratio" "$seconds"
  done
done
