#!/usr/bin/env bash
# Starts or stops a private Xvfb server for the tests that need a display: xvfb.sh start|stop NUMBER
set -u
action=$1
display=${2:-97}
pidfile="/tmp/tavrel-xvfb-$display.pid"

case "$action" in
  start)
    if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then exit 0; fi
    Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! > "$pidfile"
    # Up to 30 s: a machine busy with other work starts it late, not never.
    for _ in $(seq 300); do
      [ -e "/tmp/.X11-unix/X$display" ] && exit 0
      sleep 0.1
    done
    echo "Xvfb :$display did not start" >&2
    exit 1
    ;;
  stop)
    if [ -f "$pidfile" ]; then
      pid=$(cat "$pidfile")
      kill "$pid" 2>/dev/null
      # Until it has gone (30 s at most): a start right after would take its socket for a new server's.
      for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
    rm -f "$pidfile"
    exit 0
    ;;
esac
echo "usage: xvfb.sh start|stop [display]" >&2
exit 2
