#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of Memlets with N stored notes (default 100): the time until its main window answers on the session
# bus, and the peak memory of the whole run. Run under a display and a bus, for example:
#   xvfb-run -a dbus-run-session -- bench/startup.sh [N]
set -euo pipefail
n=${1:-100}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/../build/bin/Memlets" "$work/"
rec='019801150115011MS Sans Serif                   08000000000000000016777215'
for ((i = 0; i < n; i++)); do
  printf '\b%04d%04d%s\r\nNote %d\r\nsome text\r\n' $((10 + (i % 10) * 90)) $((10 + (i / 10 % 10) * 60)) \
    "$rec" "$i"
done > "$work/Memlets.dat"
name=org.memlets.Window.TfrmMain.Memlets
start=$(date +%s%N)
/usr/bin/time -f '%M' -o "$work/rss" "$work/Memlets" &
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner "string:$name" 2>/dev/null | grep -q true; do sleep 0.01; done
ready=$(date +%s%N)
dbus-send --session --print-reply --dest=$name /Window org.memlets.Window.Close >/dev/null
wait
echo "notes: $n  ready after: $(( (ready - start) / 1000000 )) ms  peak memory: $(( $(cat "$work/rss") / 1024 )) MB"
