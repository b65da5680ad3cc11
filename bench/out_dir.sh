#!/usr/bin/env bash
# Several songs in one run against one process per song: every real song,
# listed `repeats` times over (each time under names of its own), converted
# once by a single `tovo --out-dir` and once by one `tovo -o` process per song. Prints both wall times and
# their ratio, and checks that both ways wrote the same bytes.
#
#   bench/out_dir.sh [build-dir] [repeats]
#
# The build dir defaults to build/quick (cmake --preset quick && cmake
# --build --preset quick); repeats defaults to 50.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/quick}/tovo"
repeats="${2:-50}"
songs=../shared/zmd
[ -x "$bin" ] || { echo "no command at $bin: build it first" >&2; exit 1; }
[ -d "$songs" ] || { echo "no real songs at $songs" >&2; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/together" "$work/apart"
export LC_ALL=C

# A run writes each name once, so every repeat reads the songs through links
# of names of its own (3-SONG.ZMD) and writes 3-SONG.MID.
mkdir "$work/links"
list=()
for repeat in $(seq "$repeats"); do
  for song in "$songs"/*.ZMD; do
    link="$work/links/$repeat-$(basename "$song")"
    ln -s "$(realpath "$song")" "$link"
    list+=("$link")
  done
done

start=$(date +%s%N)
"$bin" --out-dir="$work/together" "${list[@]}" > /dev/null
together=$(( $(date +%s%N) - start ))

start=$(date +%s%N)
for song in "${list[@]}"; do
  name=$(basename "$song" .ZMD)
  "$bin" -o "$work/apart/$name.MID" "$song" > /dev/null
done
apart=$(( $(date +%s%N) - start ))

diff -r "$work/together" "$work/apart" > /dev/null ||
  { echo "the two ways wrote different files" >&2; exit 1; }
echo "${#list[@]} conversions ($(ls "$songs"/*.ZMD | wc -l) songs), load $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v t="$together" -v a="$apart" 'BEGIN {
  printf "one run with --out-dir:   %.2f s\n", t / 1e9
  printf "one process per song:     %.2f s\n", a / 1e9
  printf "ratio:                    %.1f x\n", a / t }'
