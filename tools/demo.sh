#!/usr/bin/env bash
# The demo: the test host loads the VST3 deliverable under Wine, shows what
# the module offers, and renders a generated test signal (a sequence of
# tones) through the factory preset "Telephone" into a WAV file, printing the
# level of every tone before and after.
#
#   tools/demo.sh [build-dir]      (default build/mingw)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/mingw}
preset=${DEMO_PRESET:-Telephone}

host=$build/tools/testhost/testhost.exe
plugin=$build/plugin/vst3/Tarvo.vst3   # the bundle folder; the host loads the module inside
for f in "$host" "$plugin/Contents/x86_64-win/Tarvo.vst3"; do
  [ -f "$f" ] || { echo "demo: $f is missing; build the MinGW tree first" >&2; exit 1; }
done

wine=${WINE:-/usr/lib/wine/wine64}
export WINEPREFIX=${WINEPREFIX:-$PWD/$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "demo: creating the Wine prefix $WINEPREFIX (first run only)"
  "$wine" wineboot.exe -i >/dev/null 2>&1 || true
fi

out=$build/demo
mkdir -p "$out"
echo "== the module =="
"$wine" "$host" info "$plugin"
echo
echo "== rendering through \"$preset\" =="
"$wine" "$host" render "$plugin" "$out/${preset// /_}.wav" --preset "$preset"

# The editor in a real window on a virtual X display; its picture is saved.
# Window runs use a Wine prefix of their own (see tools/testhost/editor.cmake).
editorhost=$build/tools/testhost/editorhost.exe
if [ -f "$editorhost" ] && command -v xvfb-run >/dev/null; then
  echo
  echo "== the editor =="
  WINEPREFIX=$PWD/$build/wineprefix-window sh tools/testhost/editor-xvfb.sh "$wine" "$editorhost" "$plugin" \
    "$out/editor.png" >"$out/editor.log" 2>&1 || { cat "$out/editor.log"; exit 1; }
  echo "editor picture saved to $out/editor.png"
fi
