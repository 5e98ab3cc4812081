#!/bin/sh
# editor-xvfb.sh <wine> <program.exe> [args...]
# Runs a Windows program under Wine on a virtual X display of its own. The
# Wine prefix ($WINEPREFIX) is one that only window tests use: its server and
# desktop are tied to the display, so the script waits for the server to end
# before the display goes, and the next run starts afresh.
set -u
WINE=$1
shift
exec xvfb-run -a -s "-screen 0 1600x1200x24" sh -c '
  "$@"
  rc=$?
  wineserver -w
  exit $rc' sh "$WINE" "$@"
