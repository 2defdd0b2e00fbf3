#!/usr/bin/env bash
# Times `vaglo-cli convert` of 300 frames at 25 ms from a 1920 x 1080 clip, one
# or two builds of vaglo-cli side by side (say, before and after a change) and
# FFmpeg's per-frame palette GIF path over the same stretch, in one run:
# wall time, cpu time and peak resident memory of each (median of RUNS runs).
#
#   bench/convert_long.sh VAGLO_CLI [OTHER_VAGLO_CLI] [RUNS]
#
# Build vaglo-cli in Release first (see bench/convert.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: bench/convert_long.sh VAGLO_CLI [OTHER_VAGLO_CLI] [RUNS]" >&2; exit 2; }
clis=("$1")
runs=3
if [ $# -ge 2 ]; then
  if [ -x "$2" ]; then clis+=("$2"); runs=${3:-3}; else runs=$2; fi
fi
for cli in "${clis[@]}"; do
  [ -x "$cli" ] || { echo "convert_long.sh: no vaglo-cli at $cli" >&2; exit 1; }
done
command -v ffmpeg >/dev/null || { echo "convert_long.sh: ffmpeg is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip=$work/clip.mpg
ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 8 -c:v mpeg1video -q:v 4 -f mpeg "$clip"

source bench/timing.sh

declare -A wall cpu peak
names=()
for ((k = 0; k < ${#clis[@]}; k++)); do names+=("vaglo-$k"); done
names+=(ffmpeg)
command_of() {
  case $1 in
    ffmpeg) echo ffmpeg -v error -y -ss 0 -t 7.5 -i "$clip" \
      -vf "fps=40,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=floyd_steinberg" \
      "$work/ffmpeg.gif" ;;
    vaglo-*) echo "${clis[${1#vaglo-}]}" convert "$clip" --start 0 --end 7.5 --latency 25 -o "$work/$1.gif" ;;
  esac
}
for ((i = 0; i < runs; i++)); do
  for name in "${names[@]}"; do  # interleaved, so load from others hits all alike
    read -r w c p < <(run_times $(command_of "$name"))
    wall[$name]+="$w " cpu[$name]+="$c " peak[$name]+="$p "
  done
done
printf '%-10s %10s %10s %12s %12s  %s\n' "" "wall ms" "cpu ms" "peak MB" "GIF bytes" "binary"
for name in "${names[@]}"; do
  w=$(tr ' ' '\n' <<<"${wall[$name]}" | grep . | median)
  c=$(tr ' ' '\n' <<<"${cpu[$name]}" | grep . | median)
  p=$(tr ' ' '\n' <<<"${peak[$name]}" | grep . | median)
  bin=ffmpeg
  [[ $name == vaglo-* ]] && bin=${clis[${name#vaglo-}]}
  printf '%-10s %10d %10d %12d %12d  %s\n' "$name" "$w" "$c" $((p / 1024)) "$(stat -c %s "$work/$name.gif")" "$bin"
done
