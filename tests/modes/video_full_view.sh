#!/usr/bin/env bash
# Videos in the full view of the real program: a folder whose second item is a .mov opens in
# the full view; each clip shows the decoder's frame, plays for two seconds, the view steps on
# and back, and the program is still running at the end. Run twice: with an audio device (a
# private PulseAudio server with a null sink, where sound must reach the server while a clip
# plays) and with no audio device at all (no sound server), where the clips play silently.
set -u
bin=$1
data=$2
source "$(dirname "$0")/common.bash"
needs_samples "$data"
on_own_screen "$0" "$@"
work=$(mktemp -d); app=; sound=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$sound" ] && kill "$sound" 2>/dev/null
  wait 2>/dev/null; rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
       XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" && chmod 700 "$XDG_RUNTIME_DIR"
echo '{"sortKey": "name"}' > "$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json"
mkdir "$work/clips"
cp "$data/jpeg/o3_Apple_iPhone5.jpg" "$work/clips/a.jpg"
cp "$data/video/Apple_iPhone6_portrait_rot90.mov" "$work/clips/b.mov"
cp "$data/video/Android_6.0.1_1080p.mp4" "$work/clips/c.mp4"
cp "$data/video/Apple_CoreMedia_portrait_rot90.mp4" "$work/clips/d.mp4"
artifacts=$(dirname "$bin")/artifacts
mkdir -p "$artifacts"
failed=0

alive() { kill -0 "$app" 2>/dev/null || { echo "FAIL  the program ended while $1"; failed=1; return 1; }; }

# One pass over the clips; $1 names the pass. Sound, when a server runs, is checked while b.mov plays.
pass() {
  local name=$1 win
  "$bin" --open "$work/clips" --view full --size 1200x800 >"$work/$name.log" 2>&1 &
  app=$!
  win=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" 2>/dev/null | head -n 1)
  [ -n "$win" ] || { echo "FAIL  no window ($name)"; cat "$work/$name.log"; failed=1; return; }
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 2
  import -window "$win" "$artifacts/video-$name-frame.png"
  alive "the first clip showed its frame" || return
  xdotool key space; sleep 1
  if [ -n "$sound" ]; then
    pactl list short sink-inputs | grep -q . || { echo "FAIL  no sound reached the server ($name)"; failed=1; }
  fi
  sleep 1
  import -window "$win" "$artifacts/video-$name-playing.png"
  alive "b.mov played" || return
  for clip in c.mp4 d.mp4; do
    xdotool key Right; sleep 1
    xdotool key space; sleep 2
    alive "$clip played" || return
  done
  xdotool key Left; sleep 0.5; xdotool key Left; sleep 0.5; xdotool key Right; sleep 1
  alive "it stepped back and on" || return
  xdotool key space; sleep 1; xdotool key Escape; sleep 0.5
  alive "it went back to the grid" || return
  kill "$app"; wait "$app" 2>/dev/null; app=
  echo "PASS  $name"
}

if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
    --load="module-null-sink sink_name=quiet" --load="module-native-protocol-unix" \
    >"$work/pulseaudio.log" 2>&1 &
  sound=$!
  for _ in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  if pactl info >/dev/null 2>&1; then
    pass with-audio-device
  else
    echo "FAIL  the test's own sound server did not start"; cat "$work/pulseaudio.log"; failed=1
  fi
  kill "$sound"; wait "$sound" 2>/dev/null; sound=
else
  echo "pulseaudio missing: the pass with an audio device is skipped"
fi
PULSE_SERVER=unix:/nonexistent pass without-audio-device
exit $failed
