#!/usr/bin/env bash
# Runs a command inside a Wayland desktop of its own, with no screen: sway on
# its headless backend (one 640x480 output, HEADLESS-1), PipeWire with
# WirePlumber, and the desktop portal with its wlroots backend set to share
# that output without asking, all on a private D-Bus session bus. Exits 77
# (a skip for CTest) when a piece is not installed. Every process it starts
# is ended when the command ends; their logs are shown when it fails.
#   [VAGLO_PORTAL_PRELOAD=LIB] wayland_session.sh COMMAND [ARG...]
# LIB is preloaded into the wlroots portal (tests/capture/shm_only_screencopy.c).
set -euo pipefail

for tool in sway swaymsg swaybg grim setpriv pipewire wireplumber dbus-run-session gdbus \
    /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-wlr; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/deps installs the Wayland test desktop)" >&2
    exit 77
  fi
done

# First pass: start over on a bus of our own.
if [ -z "${VAGLO_WAYLAND_SESSION:-}" ]; then
  exec env VAGLO_WAYLAND_SESSION=1 dbus-run-session -- "$0" "$@"
fi

home=$(mktemp -d /tmp/vaglo-wayland.XXXXXX)
chmod 755 "$home"
pids=()
finish() {
  local rc=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ]; then
    for log in "$home"/*.log; do echo "--- ${log##*/}" >&2; tail -n 15 "$log" >&2; done
  fi
  rm -rf "$home"
  exit "$rc"
}
trap finish EXIT

export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME/xdg-desktop-portal-wlr" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The portal sends a picture only when something on the output changes: a
# bar along the bottom with a clock in hundredths keeps it changing.
cat > "$home/sway.config" <<'CONFIG'
output HEADLESS-1 resolution 640x480 bg #204060 solid_color
bar {
  position bottom
  tray_output none
  status_command while date +%T.%N; do sleep 0.04; done
}
CONFIG
# The portal's chooser would ask which output to share; there is one, named.
cat > "$XDG_CONFIG_HOME/xdg-desktop-portal-wlr/config" <<'CONFIG'
[screencast]
chooser_type=none
output_name=HEADLESS-1
CONFIG

# sway refuses to run as root; as root (CI), it runs as nobody, owning the
# runtime folder whose sockets root's programs still reach.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$XDG_RUNTIME_DIR"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_user[@]}" sway -c "$home/sway.config" >"$home/sway.log" 2>&1 &
pids+=($!)

# Asks the bus whether NAME is taken, without starting it.
on_bus() {
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}
wait_for() {  # wait_for WHAT TEST...: up to 10 s
  local what=$1; shift
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  echo "the test desktop did not come up: no $what" >&2
  return 1
}
wait_for "Wayland socket" test -S "$XDG_RUNTIME_DIR/wayland-1"
export WAYLAND_DISPLAY=wayland-1
SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1)
export SWAYSOCK
wait_for "sway IPC" swaymsg -t get_outputs -q

pipewire >"$home/pipewire.log" 2>&1 &
pids+=($!)
wait_for "PipeWire socket" test -S "$XDG_RUNTIME_DIR/pipewire-0"
wireplumber >"$home/wireplumber.log" 2>&1 &
pids+=($!)
LD_PRELOAD=${VAGLO_PORTAL_PRELOAD:-} /usr/libexec/xdg-desktop-portal-wlr -l DEBUG >"$home/portal-wlr.log" 2>&1 &
pids+=($!)
wait_for "wlroots portal" on_bus org.freedesktop.impl.portal.desktop.wlr
/usr/libexec/xdg-desktop-portal -r >"$home/portal.log" 2>&1 &
pids+=($!)
wait_for "desktop portal" on_bus org.freedesktop.portal.Desktop

"$@"
