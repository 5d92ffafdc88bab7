#!/bin/sh
# Starts the player N times in a row (default 50) under its own Xvfb server
# and checks that every start opened its window at the first try: the window
# exists, and the log names no failed or retried display. Usage:
#   tests/manual/xvfb_quick_starts.sh PLAYER GAME [N] [ZOOM]
# With ZOOM the player gets "-zoom ZOOM" and the window's size is printed.
set -u
player=$1; game=$2; count=${3:-50}; zoom=${4:-}
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 0; }
work=$(mktemp -d)
# The server takes a display number no other server holds and says which
# (-displayfd). A number picked here by looking for /tmp/.X<n>-lock can
# belong to a server started with -displayfd, which writes no lock file: our
# own server would then fail to start and the players would run on that one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for i in $(seq 100); do grep -q '[0-9]' "$work/display" 2>/dev/null && break; sleep 0.1; done
display=$(cat "$work/display")
[ -n "$display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
failures=0
for n in $(seq "$count"); do
  rm -rf "$work/home" "$work/tmp" "$work/log"; mkdir -p "$work/home" "$work/tmp" "$work/log"
  set -- -log "$work/log"
  [ -n "$zoom" ] && set -- "$@" -zoom "$zoom"
  HOME="$work/home" TMPDIR="$work/tmp" DISPLAY=:$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS=detect_leaks=0 "$player" "$@" "$game" >"$work/out.txt" 2>&1 &
  pid=$!
  size=""
  for i in $(seq 100); do
    size=$(DISPLAY=:$display xwininfo -root -tree 2>/dev/null | grep '("quendaro-game"' | grep -v ' 32x32+' | head -1)
    [ -n "$size" ] && break
    sleep 0.1
  done
  # Read while the player runs: an orderly end deletes a log without errors,
  # and a retried start is no error.
  sleep 0.3
  cp "$work/log/g_debug.txt" "$work/seen.txt" 2>/dev/null || : >"$work/seen.txt"
  kill -TERM $pid 2>/dev/null; wait $pid 2>/dev/null
  bad=$(grep -a -e "No working graphics backend" -e "Couldn't open X11 display" -e "GFX_ENTER reentered" \
        -e "Can't start SDL" -e "SDL video start failed" "$work/seen.txt" "$work/log/g_debug.txt" "$work/out.txt" \
        2>/dev/null | head -1)
  if [ -z "$size" ] || [ -n "$bad" ]; then
    failures=$((failures + 1)); echo "start $n: no window or a failed open ${bad:+($bad)}"
  elif [ -n "$zoom" ] && [ "$n" = 1 ]; then
    echo "zoom $zoom: $(echo "$size" | grep -o ')  [0-9]*x[0-9]*' | tr -d ') ')" \
         "$(grep -a 'Setting graphics scaling to x' "$work/seen.txt" | head -1 | sed 's/^ *[0-9.]* *//')"
  fi
done
echo "$count starts, $failures without a window at the first try"
[ "$failures" = 0 ]
