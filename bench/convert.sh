#!/usr/bin/env bash
# Times `vaglo-cli convert` of 16 frames at 250 ms from a 640 x 480 MPEG-1 clip,
# side by side with FFmpeg's high-quality GIF path over the same stretch, and
# prints both wall times (median of RUNS runs), their ratio and both GIF sizes.
#
#   bench/convert.sh [VAGLO_CLI] [RUNS]
#
# VAGLO_CLI defaults to build/bench/cli/vaglo-cli (a Release build:
#   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAGLO_BUILD_BENCH=ON \
#     -DVAGLO_BUILD_TESTS=OFF -DVAGLO_BUILD_APP=OFF && cmake --build build/bench --target vaglo-cli).
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-build/bench/cli/vaglo-cli}
runs=${2:-5}
[ -x "$cli" ] || { echo "convert.sh: no vaglo-cli at $cli (build it first)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "convert.sh: ffmpeg is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip=$work/clip.mpg
ffmpeg -v error -f lavfi -i testsrc2=size=640x480:rate=25 -t 10 -c:v mpeg1video -q:v 4 -f mpeg "$clip"

# Wall time of one run of "$@" in milliseconds.
wall_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

vaglo() { "$cli" convert "$clip" --start 1 --end 5 --latency 250 -o "$work/vaglo.gif"; }
peer() {
  ffmpeg -v error -y -ss 1 -t 4 -i "$clip" \
    -vf "fps=4,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=floyd_steinberg" \
    "$work/ffmpeg.gif"
}

vaglo_times=() peer_times=()
for ((i = 0; i < runs; i++)); do
  vaglo_times+=("$(wall_ms vaglo)")
  peer_times+=("$(wall_ms peer)")
done
v=$(printf '%s\n' "${vaglo_times[@]}" | median)
p=$(printf '%s\n' "${peer_times[@]}" | median)
frames() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }

echo "vaglo-cli convert:  ${v} ms (runs: ${vaglo_times[*]}), $(stat -c %s "$work/vaglo.gif") bytes, $(frames "$work/vaglo.gif") frames"
echo "ffmpeg palettegen:  ${p} ms (runs: ${peer_times[*]}), $(stat -c %s "$work/ffmpeg.gif") bytes, $(frames "$work/ffmpeg.gif") frames"
awk -v v="$v" -v p="$p" 'BEGIN { printf "ratio vaglo/ffmpeg: %.3f\n", v / p }'
