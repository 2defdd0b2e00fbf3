#!/usr/bin/env bash
# Records a short screen clip of a real X session: Xvfb with an xterm that
# lists and scrolls text, a ticking xclock and xeyes, grabbed with FFmpeg's
# x11grab and stored losslessly (H.264 in RGB at quantiser 0, whose inter
# frames keep a mostly still screen small), so every frame holds exactly the
# colours the programs drew.
#
#   bench/quality/record_screen.sh OUT.mkv [SECONDS]
set -euo pipefail
out=$1
seconds=${2:-5}
for tool in Xvfb xterm xclock xeyes ffmpeg; do
  command -v "$tool" >/dev/null || { echo "record_screen.sh: $tool is missing (apt-get install xvfb xterm x11-apps ffmpeg)" >&2; exit 1; }
done
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp &
xvfb=$!
pids=()
cleanup() { kill "${pids[@]}" "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
sleep 1
export DISPLAY=$display
xterm -geometry 80x24+10+10 -bg '#fdf6e3' -fg '#073642' \
  -e sh -c 'while :; do ls -l /usr/bin | head -400; sleep 0.2; done' &
pids+=($!)
xclock -update 1 -geometry 200x200+560+20 &
pids+=($!)
xeyes -geometry 220x150+560+300 &
pids+=($!)
sleep 2
# Grab raw first (encoding while grabbing makes x11grab miss frames), then
# compress losslessly.
raw=$(mktemp --suffix=.nut)
ffmpeg -v error -y -f x11grab -draw_mouse 0 -framerate 10 -video_size 800x600 -i "$display" \
  -t "$seconds" -c:v rawvideo "$raw"
ffmpeg -v error -y -i "$raw" -c:v libx264rgb -qp 0 -preset veryslow "$out"
rm -f "$raw"
