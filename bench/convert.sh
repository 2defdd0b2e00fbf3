#!/usr/bin/env bash
# Times `vaglo-cli convert` of 16 frames at 250 ms from a 640 x 480 MPEG-1 clip,
# side by side with FFmpeg's high-quality GIF path over the same stretch, and
# prints both wall times (median of RUNS runs), their ratio and both GIF sizes.
#
#   bench/convert.sh [VAGLO_CLI] [RUNS] [OTHER_VAGLO_CLI]
#
# With OTHER_VAGLO_CLI (say, a build of an earlier commit) that one is timed
# too, in the same runs, and its GIF is compared byte for byte with VAGLO_CLI's.
#
# VAGLO_CLI defaults to build/bench/cli/vaglo-cli (a Release build:
#   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAGLO_BUILD_BENCH=ON \
#     -DVAGLO_BUILD_TESTS=OFF -DVAGLO_BUILD_APP=OFF && cmake --build build/bench --target vaglo-cli).
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-build/bench/cli/vaglo-cli}
runs=${2:-5}
other=${3:-}
[ -x "$cli" ] || { echo "convert.sh: no vaglo-cli at $cli (build it first)" >&2; exit 1; }
[ -z "$other" ] || [ -x "$other" ] || { echo "convert.sh: no vaglo-cli at $other" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "convert.sh: ffmpeg is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip=$work/clip.mpg
ffmpeg -v error -f lavfi -i testsrc2=size=640x480:rate=25 -t 10 -c:v mpeg1video -q:v 4 -f mpeg "$clip"

source bench/timing.sh

vaglo=("$cli" convert "$clip" --start 1 --end 5 --latency 250 -o "$work/vaglo.gif")
peer=(ffmpeg -v error -y -ss 1 -t 4 -i "$clip"
  -vf "fps=4,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=floyd_steinberg"
  "$work/ffmpeg.gif")

other_run=("$other" "${vaglo[@]:1:$((${#vaglo[@]} - 2))}" "$work/other.gif")

vaglo_times=() peer_times=() vaglo_cpu=() peer_cpu=() other_times=() other_cpu=()
for ((i = 0; i < runs; i++)); do
  read -r wall cpu _ < <(run_times "${vaglo[@]}")
  vaglo_times+=("$wall") vaglo_cpu+=("$cpu")
  if [ -n "$other" ]; then
    read -r wall cpu _ < <(run_times "${other_run[@]}")
    other_times+=("$wall") other_cpu+=("$cpu")
  fi
  read -r wall cpu _ < <(run_times "${peer[@]}")
  peer_times+=("$wall") peer_cpu+=("$cpu")
done
v=$(printf '%s\n' "${vaglo_times[@]}" | median)
p=$(printf '%s\n' "${peer_times[@]}" | median)
vc=$(printf '%s\n' "${vaglo_cpu[@]}" | median)
pc=$(printf '%s\n' "${peer_cpu[@]}" | median)
frames() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }

echo "vaglo-cli convert:  wall ${v} ms (runs: ${vaglo_times[*]}), cpu ${vc} ms, $(stat -c %s "$work/vaglo.gif") bytes, $(frames "$work/vaglo.gif") frames"
echo "ffmpeg palettegen:  wall ${p} ms (runs: ${peer_times[*]}), cpu ${pc} ms, $(stat -c %s "$work/ffmpeg.gif") bytes, $(frames "$work/ffmpeg.gif") frames"
awk -v v="$v" -v p="$p" -v vc="$vc" -v pc="$pc" \
  'BEGIN { printf "ratio vaglo/ffmpeg: wall %.3f, cpu %.3f\n", v / p, vc / pc }'
if [ -n "$other" ]; then
  o=$(printf '%s\n' "${other_times[@]}" | median)
  oc=$(printf '%s\n' "${other_cpu[@]}" | median)
  same=$(cmp -s "$work/vaglo.gif" "$work/other.gif" && echo "the same bytes" || echo "DIFFERENT bytes")
  echo "other vaglo-cli:    wall ${o} ms (runs: ${other_times[*]}), cpu ${oc} ms, $(stat -c %s "$work/other.gif") bytes, ${same}"
  awk -v o="$o" -v p="$p" -v oc="$oc" -v pc="$pc" \
    'BEGIN { printf "ratio other/ffmpeg: wall %.3f, cpu %.3f\n", o / p, oc / pc }'
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
