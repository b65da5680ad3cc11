#!/usr/bin/env bash
# Whole-process timing of the built command on every real song: wall time
# (the median of several runs) and peak resident memory (GNU time), beside
# the same figures for a process that only starts, reads the song and writes
# a file of the SMF's size (cp of the written SMF), which is the floor a
# conversion cannot go below.
#
#   bench/time_songs.sh [build-dir] [runs]
#
# The build dir defaults to build/release (a Release build: cmake --preset
# release && cmake --build --preset release); runs defaults to 11.
# Needs GNU time (apt-get install time).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/release}/tovo"
runs="${2:-11}"
songs=../shared/zmd
gnutime=/usr/bin/time
[ -x "$bin" ] || { echo "no command at $bin: build it first" >&2; exit 1; }
[ -x "$gnutime" ] || { echo "GNU time is missing: apt-get install time" >&2; exit 1; }
[ -d "$songs" ] || { echo "no real songs at $songs" >&2; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Median wall time in milliseconds of running "$@" $runs times.
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)] / 1000}'
}

# Peak resident set size in KiB of one run of "$@".
peak_kib() {
  "$gnutime" -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}'
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-12s %8s %9s %10s %10s %10s %10s\n' song zmd smf "tovo ms" "floor ms" "tovo KiB" "floor KiB"
for song in "$songs"/*.ZMD; do
  name=$(basename "$song" .ZMD)
  out="$work/$name"
  "$bin" -o "$out" "$song" > /dev/null
  smf="$out.MID"
  tovo_ms=$(median_ms "$bin" -o "$out" "$song")
  floor_ms=$(median_ms cp "$smf" "$work/copy.MID")
  tovo_kib=$(peak_kib "$bin" -o "$out" "$song")
  floor_kib=$(peak_kib cp "$smf" "$work/copy.MID")
  printf '%-12s %8d %9d %10s %10s %10s %10s\n' "$name" "$(stat -c %s "$song")" "$(stat -c %s "$smf")" \
    "$tovo_ms" "$floor_ms" "$tovo_kib" "$floor_kib"
done
