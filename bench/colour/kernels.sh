#!/usr/bin/env bash
# Times each colour kernel of a worker per frame (bench_colour_kernels) on
# real frames: 8 frames of FFmpeg's testsrc2 at 640 x 480 (the clip of
# bench/convert.sh) and 8 frames of a photo panned at 1920 x 1080 (coffee
# from python3-skimage, scaled up). With OTHER (a build of an earlier
# commit) both are run in turns, ROUNDS times each, and the table gives the
# median CPU time per frame of each and their ratio.
#
#   bench/colour/kernels.sh [BENCH] [OTHER] [ROUNDS] [FILTER]
#
# BENCH defaults to build/release/bench/colour/bench_colour_kernels
# (-DVAGLO_BUILD_BENCH=ON, Release).
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=${1:-build/release/bench/colour/bench_colour_kernels}
other=${2:-}
rounds=${3:-3}
filter=${4:-.}
photo=/usr/lib/python3/dist-packages/skimage/data/coffee.png
[ -x "$bench" ] || { echo "kernels.sh: no benchmark at $bench (build it first)" >&2; exit 1; }
[ -f "$photo" ] || { echo "kernels.sh: $photo missing (apt install python3-skimage)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -f lavfi -i testsrc2=size=640x480:rate=25 -ss 1 -frames:v 8 -vf fps=4 \
  -pix_fmt bgr24 -f rawvideo "$work/testsrc2_640x480.bgr"
ffmpeg -v error -loop 1 -i "$photo" -frames:v 8 \
  -vf "scale=2880:1920,crop=1920:1080:'n*90':'n*40',format=bgr24" -f rawvideo "$work/photo_1920x1080.bgr"

run() { "$1" --frames="$work" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
  awk -F, -v who="$2" 'NR > 1 && $1 !~ /^name/ { gsub(/"/, "", $1); print who, $1, $4 }'; }
for ((i = 0; i < rounds; i++)); do
  run "$bench" this
  [ -z "$other" ] || run "$other" other
done >"$work/times.txt"

# name, median CPU microseconds per frame of this build (and of the other one, and the ratio).
awk '
  { t[$1 " " $2] = t[$1 " " $2] " " $3; names[$2] = 1 }
  function median(s,   a, n, i, j, x) {
    n = split(s, a, " ")
    for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j > 0 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
    return a[int((n + 1) / 2)]
  }
  END {
    for (name in names) {
      this = median(t["this " name])
      if (t["other " name] == "") { printf "%-28s %10.0f us\n", name, this; continue }
      other = median(t["other " name])
      printf "%-28s this %10.0f us   other %10.0f us   this/other %.3f\n", name, this, other, this / other
    }
  }' "$work/times.txt" | sort
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
