#!/usr/bin/env bash
# Whole-process timing of the built command on every real song and on the
# stress songs, beside the floor: tovo_floor (bench/floor.c), a process that
# starts, reads the song and writes a file of the SMF's size as tovo does (one
# write, flushed to the disk). For each song: the median wall time of each,
# the median of the ratios tovo/floor of runs made in turn (so that a drift
# of the machine's speed between runs cancels out), and the peak resident
# memory of each (GNU time) beside the bound input + output + 8 MiB.
#
#   bench/time_songs.sh [build-dir] [runs] [command]
#
# The build dir holds tovo_floor and tovo_make_stress_song (a Release build
# with -DTOVO_BENCH=ON, see docs/performance.md); the command timed defaults
# to the tovo of the same build dir, another one can be named to compare
# builds. runs defaults to 11. SONGS=real or SONGS=stress limits the table to
# one kind. DEST=stdout times both writing to the standard output (tovo -c,
# into /dev/null) instead of into a file, which leaves out the flush to the
# disk that weighs on, and adds noise to, the small songs. Needs GNU time
# (apt-get install time).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build/bench}"
runs="${2:-11}"
bin="${3:-$dir/tovo}"
kinds="${SONGS:-real stress}"
dest="${DEST:-file}"
floor="$dir/tovo_floor"
maker="$dir/tovo_make_stress_song"
songs=../shared/zmd
gnutime=/usr/bin/time
for tool in "$bin" "$floor" "$maker"; do
  [ -x "$tool" ] || { echo "no $tool: build it first (-DTOVO_BENCH=ON)" >&2; exit 1; }
done
[ -x "$gnutime" ] || { echo "GNU time is missing: apt-get install time" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Microseconds of the wall clock, without starting a process.
now_us() { local t=${EPOCHREALTIME/./}; echo "${t#0}"; }

# Runs "$1" and "$2" (command strings) in turn $runs times; prints the median
# wall time of each in milliseconds and the median of the ratios.
paired_medians() {
  local a=() b=() r=()
  for _ in $(seq "$runs"); do
    local t0 t1 t2
    t0=$(now_us); $1 > /dev/null 2>&1; t1=$(now_us); $2 > /dev/null 2>&1; t2=$(now_us)
    a+=($((t1 - t0))); b+=($((t2 - t1)))
    r+=("$(awk -v x=$((t1 - t0)) -v y=$((t2 - t1)) 'BEGIN {printf "%.4f", x / y}')")
  done
  local ma mb mr
  ma=$(printf '%s\n' "${a[@]}" | sort -n | awk '{v[NR]=$1} END {printf "%.2f", v[int((NR+1)/2)] / 1000}')
  mb=$(printf '%s\n' "${b[@]}" | sort -n | awk '{v[NR]=$1} END {printf "%.2f", v[int((NR+1)/2)] / 1000}')
  mr=$(printf '%s\n' "${r[@]}" | sort -g | awk '{v[NR]=$1} END {printf "%.2f", v[int((NR+1)/2)]}')
  echo "$ma $mb $mr"
}

# Peak resident set size in KiB of one run of "$@".
peak_kib() {
  "$gnutime" -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}'
}

row() {
  local name=$1 song=$2 out="$work/$1"
  "$bin" -o "$out" "$song" > /dev/null
  local smf="$out.MID" zmd_bytes smf_bytes
  zmd_bytes=$(stat -c %s "$song")
  smf_bytes=$(stat -c %s "$smf")
  local tovo_run="$bin -o $out $song" floor_run="$floor $song $work/floor.MID $smf_bytes"
  if [ "$dest" = stdout ]; then
    tovo_run="$bin -c $song"
    floor_run="$floor $song - $smf_bytes"
  fi
  read -r tovo_ms floor_ms ratio < <(paired_medians "$tovo_run" "$floor_run")
  local tovo_kib floor_kib bound_kib
  tovo_kib=$(peak_kib $tovo_run)
  floor_kib=$(peak_kib $floor_run)
  bound_kib=$(( (zmd_bytes + smf_bytes) / 1024 + 8192 ))
  printf '%-14s %8d %9d %9s %9s %6s %9s %9s %9s\n' "$name" "$zmd_bytes" "$smf_bytes" \
    "$tovo_ms" "$floor_ms" "$ratio" "$tovo_kib" "$floor_kib" "$bound_kib"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "command: $bin, $runs runs each, SMF written to the $dest"
printf '%-14s %8s %9s %9s %9s %6s %9s %9s %9s\n' song zmd smf "tovo ms" "floor ms" ratio \
  "tovo KiB" "floor KiB" "bound KiB"
for kind in $kinds; do
  if [ "$kind" = real ]; then
    if [ -d "$songs" ]; then
      for song in "$songs"/*.ZMD; do row "$(basename "$song" .ZMD)" "$song"; done
    else
      echo "(no real songs at $songs)"
    fi
  else
    "$maker" "$work/dense.zmd" 32 100000 dense
    "$maker" "$work/slow.zmd" 32 100000 slow
    row stress-dense "$work/dense.zmd"
    row stress-slow "$work/slow.zmd"
  fi
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
