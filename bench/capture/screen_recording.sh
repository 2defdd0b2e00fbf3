#!/usr/bin/env bash
# Measures vaglo-cli record under Xvfb at 1024x768 (24 bits) while real
# programs draw: an xterm listing and scrolling text, a ticking xclock.
#
#   bench/capture/screen_recording.sh VAGLO_CLI [SECONDS [EARLIER_VAGLO_CLI]]
#
# With EARLIER_VAGLO_CLI (another build, to compare a change), its rate rows
# are measured in the same run, each recording right after the other's.
#
# 1. Rate and memory: the whole screen at 25 frames a second for SECONDS
#    (default 30) and for 5 s, kept as a lossless video. Frames and dropped
#    frames are counted from the video's own timestamps (ffprobe), not from
#    what vaglo-cli says; peak memory from /usr/bin/time (the FFV1 encoding
#    after the recording included). FFmpeg's x11grab alone is the peer.
# 2. Fidelity and size: the screen clip of bench/quality played on the screen
#    (ffplay at 0,0) and recorded for 5 s into a GIF, against the GIF that
#    vaglo-cli convert makes from an H.264 video of the same recorded frames
#    (libx264, CRF 23, 4:2:0: what a screen recorder usually keeps). Both are
#    compared with the recorded frames (the screen) by PSNR (ffmpeg) and
#    butteraugli (the largest over a few frames), each recorded frame with
#    the GIF frame that shows it.
set -euo pipefail
cli=$(realpath "$1")
seconds=${2:-30}
earlier=${3:+$(realpath "$3")}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
clip=$root/tests/data/media/screen-x11.mkv
for tool in Xvfb xterm xclock ffmpeg ffprobe ffplay; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
display=:$((300 + RANDOM % 300))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids=($!)
cleanup() { kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
sleep 1
export DISPLAY=$display
xterm -geometry 100x40+0+0 -e sh -c 'while :; do ls -l /usr/bin | head -300; sleep 0.1; done' &
pids+=($!)
xclock -update 1 -geometry 200x200+800+20 &
pids+=($!)
sleep 2
echo "# load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores shared with other work"

# Frames and dropped frames from a list of times (seconds, one a line) at
# 25 fps: each frame falls in the slot of the steady rate nearest to it, and
# a slot without a frame is a frame dropped.
count_slots() {
  sort -n | awk 'NR == 1 { first = $1 } { n++; s = int(($1 - first) / 0.04 + 0.5); if (!(s in seen)) { seen[s] = 1; u++ }
                  if (s > last) last = s }
                 END { d = last + 1 - u; printf "%d %d %.2f\n", n, d, 100 * d / (last + 1) }'
}
count_frames() { ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 "$1" | count_slots; }

echo "| recording | frames | dropped | dropped % | peak RSS MB | wall s |"
echo "|---|---|---|---|---|---|"
for length in 5 "$seconds"; do
  for build in "$cli" $earlier; do
    name="vaglo-cli record"
    [ "$build" = "$cli" ] || name="earlier vaglo-cli record"
    /usr/bin/time -f "%M %e" -o "$work/time.txt" "$build" record --screen --duration "$length" -o "$work/rec$length.mkv" >/dev/null
    read -r frames dropped percent < <(count_frames "$work/rec$length.mkv")
    read -r peak wall < "$work/time.txt"
    echo "| $name, $length s | $frames | $dropped | $percent | $((peak / 1024)) | $wall |"
  done
done
# The peer: FFmpeg's own x11grab for the same time, frames only counted
# (framecrc keeps the device's times in microseconds and writes no pixels).
/usr/bin/time -f "%M %e" -o "$work/time.txt" ffmpeg -v error -f x11grab -draw_mouse 0 -framerate 25 \
  -i "$display" -t "$seconds" -c copy -f framecrc - > "$work/peer.crc"
read -r frames dropped percent < <(awk -F', *' '/^0,/ { print $2 / 1000000 }' "$work/peer.crc" | count_slots)
read -r peak wall < "$work/time.txt"
echo "| ffmpeg x11grab (peer, nothing kept), $seconds s | $frames | $dropped | $percent | $((peak / 1024)) | $wall |"

# The clip plays at the top left of the screen, over the xterm.
ffplay -v error -an -noborder -left 0 -top 0 -loop 0 "$clip" &
pids+=($!)
sleep 2
"$cli" record --region 0,0,800,600 --duration 5 --frames-dir "$work/screen" -o "$work/recorded.gif" >/dev/null
ffmpeg -v error -framerate 25 -i "$work/screen/frame%d.bmp" -c:v libx264 -crf 23 -pix_fmt yuv420p "$work/h264.mp4"
"$cli" convert "$work/h264.mp4" -o "$work/from-h264.gif" --latency 40 >/dev/null

# How a GIF shows the recorded frames. The GIF that vaglo-cli records keeps
# each recorded frame at its own time and merges an unchanged one into the
# one before, so its frames are matched to the recorded frames in order by
# their pixels (framemd5): "exact" counts the recorded frames it shows
# unchanged. The GIF made from the H.264 video has one frame each 40 ms,
# which a 25 fps decode lines up with the recorded frames. PSNR is over the
# pairs so found.
pairs() {
  rm -rf "$work/frames" && mkdir "$work/frames"
  local count
  count=$(ls "$work/screen" | wc -l)
  if [ "$2" = timed ]; then
    ffmpeg -v error -i "$1" -vf fps=25 -frames:v "$count" "$work/frames/%d.png"
    echo "-" > "$work/exact.txt"
    return
  fi
  ffmpeg -v error -i "$1" -fps_mode passthrough -pix_fmt bgr24 -f framemd5 - | grep -v '^#' |
    awk -F', *' '{ print $6 }' > "$work/gif.md5"
  ffmpeg -v error -i "$work/screen/frame%d.bmp" -pix_fmt bgr24 -f framemd5 - | grep -v '^#' |
    awk -F', *' '{ print $6 }' > "$work/screen.md5"
  ffmpeg -v error -i "$1" -fps_mode passthrough "$work/gif-%d.png"
  # Recorded frame k is shown by GIF frame j: the next GIF frame starts where
  # the pixels stop matching the current one.
  awk 'NR == FNR { gif[++g] = $1; next }
       { k++; if (j == 0 || ($1 != gif[j] && $1 == gif[j + 1])) j++; if ($1 == gif[j]) exact++
         printf "ln -s %s/gif-%d.png %s/frames/%d.png\n", dir, j, dir, k }
       END { print "echo " exact "/" k " > " dir "/exact.txt" }' dir="$work" "$work/gif.md5" "$work/screen.md5" | sh
}
psnr() {
  ffmpeg -i "$work/frames/%d.png" -i "$work/screen/frame%d.bmp" -lavfi "[0][1]psnr" -f null - 2>&1 |
    sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p'
  ls "$work/frames" | wc -l > "$work/count.txt"
}
# The largest butteraugli distance over frames 1, 40, 80 and 120.
butteraugli() {
  local worst=0 n d
  for n in 1 40 80 120; do
    [ -f "$work/frames/$n.png" ] || continue
    ffmpeg -v error -y -i "$work/screen/frame$n.bmp" "$work/ref.png"
    d=$(butteraugli_main "$work/ref.png" "$work/frames/$n.png" 2>/dev/null | head -1)
    worst=$(awk -v a="$worst" -v b="$d" 'BEGIN { print (b > a ? b : a) }')
  done
  echo "$worst"
}
echo
echo "| GIF of the played screen clip | bytes | frames compared | exact | PSNR dB vs screen | butteraugli max |"
echo "|---|---|---|---|---|---|"
for gif in recorded from-h264; do
  pairs "$work/$gif.gif" "$([ "$gif" = recorded ] && echo matched || echo timed)"
  p=$(psnr)
  b=$(command -v butteraugli_main >/dev/null && butteraugli || echo "-")
  echo "| $gif | $(stat -c %s "$work/$gif.gif") | $(cat "$work/count.txt") | $(cat "$work/exact.txt") | $p | $b |"
done
echo "(recorded frames: $(ls "$work/screen" | wc -l))"
