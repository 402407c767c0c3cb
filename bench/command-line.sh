#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the command line on a store of N notes (default 1000): the version, a list with no Memlets running, then
# a list and a new note handed to a running Memlets, and the bus's List; each three times, in milliseconds.
# Run it on a display with a window manager, as users have it:
#   tests/e2e/desktop-session openbox -- bench/command-line.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${MEMLETS_BIN:-build/bin}/Memlets
notes=${1:-1000}
store=$(mktemp -d)
trap 'rm -rf "$store"' EXIT
record='00230017019801150115011MS Sans Serif                   08000000000000000016777215'
for i in $(seq "$notes"); do printf '\b%s\r\nnote %s\r\nsecond line\r\n' "$record" "$i"; done >"$store/Memlets.dat"

ms() {
  local start
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  echo $((($(date +%s%N) - start) / 1000000))
}
thrice() { echo "$(ms "$@") $(ms "$@") $(ms "$@")"; }

echo "--version:                $(thrice "$program" --version)"
echo "--list, none running:     $(thrice "$program" --store "$store" --list)"
"$program" --store "$store" >/dev/null 2>&1 &
running=$!
name=$("$program" --store "$store" --bus-name)
for _ in $(seq 300); do
  busctl --user call "$name" /org/memlets/Memlets org.freedesktop.DBus.Peer Ping >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 3
echo "--list, handed over:      $(thrice "$program" --store "$store" --list)"
echo "--new, handed over:       $(thrice "$program" --store "$store" --new "timed")"
echo "bus List:                 $(thrice busctl --user call "$name" /org/memlets/Memlets org.memlets.Memlets List)"
"$program" --store "$store" --quit
wait "$running" || true
