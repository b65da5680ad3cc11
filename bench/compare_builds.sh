#!/usr/bin/env bash
# Converts the same songs with two builds of the command and checks that
# both give the same results: the SMF bytes (tovo -c, the standard output),
# the standard error bytes and the exit status of every conversion.
#
#   bench/compare_builds.sh OLD_TOVO NEW_TOVO [random-count]
#
# The songs: every real song in ../shared/zmd (skipped when the folder is
# missing), examples/hello.zmd and the stress songs (32 tracks x 2000 ticks,
# dense and slow), each with the switch sets below; and random-count random
# songs (default 200) with three damaged copies each, each file with one of
# the switch sets in turn. Songs the command refuses are compared like the
# others. A conversion that takes longer than TIMEOUT seconds (default 20)
# counts as a difference: its result could not be compared.
#
# tovo_make_stress_song and tovo_make_random_songs come from BUILD=dir if
# given, else from NEW_TOVO's directory when both are there, else from
# build/bench (a build with -DTOVO_BENCH=ON). SEED=n picks other random songs
# (default 1); JOBS=1 or 2 (default 2) conversions run at a time.
#
# Prints the number of pairs compared, the number of differences and the
# first ten differing cases; exits 1 when any case differs, 0 when none
# does, 2 when it could not run.
set -uo pipefail
export LC_ALL=C

usage() { echo "usage: $0 OLD_TOVO NEW_TOVO [random-count]" >&2; exit 2; }
{ [ $# -ge 2 ] && [ $# -le 3 ]; } || usage
for bin in "$1" "$2"; do
  if [ ! -f "$bin" ] || [ ! -x "$bin" ]; then echo "no command at $bin" >&2; exit 2; fi
done
old_bin=$(realpath "$1")
new_bin=$(realpath "$2")
random_count="${3:-200}"
[[ "$random_count" =~ ^[0-9]+$ ]] || usage
seed="${SEED:-1}"
jobs="${JOBS:-2}"
[ "$jobs" = 1 ] || [ "$jobs" = 2 ] || { echo "JOBS must be 1 or 2" >&2; exit 2; }
limit="${TIMEOUT:-20}"
timeout_bin=$(command -v timeout) || { echo "timeout (coreutils) is missing" >&2; exit 2; }

cd "$(dirname "$0")/.." || exit 2
if [ -n "${BUILD:-}" ]; then
  tools="$BUILD"
elif [ -x "$(dirname "$new_bin")/tovo_make_stress_song" ] &&
     [ -x "$(dirname "$new_bin")/tovo_make_random_songs" ]; then
  tools=$(dirname "$new_bin")
else
  tools=build/bench
fi
for tool in tovo_make_stress_song tovo_make_random_songs; do
  [ -x "$tools/$tool" ] || { echo "no $tools/$tool: build it first (-DTOVO_BENCH=ON)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Both commands are copied, so that a rebuild during the run changes
# neither, and each is run by the name tovo from a folder of its own on
# PATH, so that both see the same program name.
mkdir "$work/old" "$work/new" "$work/stress" "$work/random"
cp "$old_bin" "$work/old/tovo"
cp "$new_bin" "$work/new/tovo"

switch_sets=("" "-l0" "-s" "-i" "-r" "-f0" "-l256" "-v2")

# The cases, one a line: the kind of song, the input and the switches,
# separated by tabs.
cases="$work/cases"
: > "$cases"
add_all_sets() {
  local kind=$1 song=$2 set
  for set in "${switch_sets[@]}"; do printf '%s\t%s\t%s\n' "$kind" "$song" "$set" >> "$cases"; done
}

songs=../shared/zmd
if [ -d "$songs" ]; then
  shopt -s nullglob
  real=("$songs"/*.ZMD)
  shopt -u nullglob
  [ ${#real[@]} -gt 0 ] || echo "no songs in $songs: real songs skipped"
  for song in "${real[@]}"; do add_all_sets real "$song"; done
else
  echo "no folder $songs: real songs skipped"
fi
add_all_sets example examples/hello.zmd

"$tools/tovo_make_stress_song" "$work/stress/dense.ZMD" 32 2000 dense || exit 2
"$tools/tovo_make_stress_song" "$work/stress/slow.ZMD" 32 2000 slow || exit 2
add_all_sets stress "$work/stress/dense.ZMD"
add_all_sets stress "$work/stress/slow.ZMD"

"$tools/tovo_make_random_songs" "$work/random" "$random_count" "$seed" || exit 2
n=0
for song in "$work/random"/*.ZMD; do
  [ -f "$song" ] || continue
  printf 'random\t%s\t%s\n' "$song" "${switch_sets[n % ${#switch_sets[@]}]}" >> "$cases"
  n=$((n + 1))
done
[ "$n" -eq $((random_count * 4)) ] || { echo "expected $((random_count * 4)) random files, found $n" >&2; exit 2; }

# Runs the cases whose line number is worker (mod jobs) with both commands;
# writes a line per case: its number, same or differ, both exit statuses
# and what differed.
compare_cases() {
  local worker=$1 dir="$work/w$1" number=0 kind song set
  mkdir "$dir"
  while IFS=$'\t' read -r kind song set; do
    number=$((number + 1))
    [ $(((number - 1) % jobs)) -eq "$worker" ] || continue
    local side args=()
    [ -z "$set" ] || args=("$set")
    for side in old new; do
      PATH="$work/$side" "$timeout_bin" "$limit" tovo -c "${args[@]}" "$song" \
        > "$dir/$side.mid" 2> "$dir/$side.err" < /dev/null
      echo $? > "$dir/$side.rc"
    done
    local old_rc new_rc what=""
    old_rc=$(< "$dir/old.rc")
    new_rc=$(< "$dir/new.rc")
    if [ "$old_rc" = 124 ] || [ "$new_rc" = 124 ]; then
      what="timed out after ${limit} s (old status $old_rc, new $new_rc)"
    else
      [ "$old_rc" = "$new_rc" ] || what="exit status (old $old_rc, new $new_rc)"
      cmp -s "$dir/old.mid" "$dir/new.mid" ||
        what="${what:+$what; }SMF bytes (old $(stat -c %s "$dir/old.mid") bytes, new $(stat -c %s "$dir/new.mid"), first difference at byte $(cmp "$dir/old.mid" "$dir/new.mid" 2>&1 | awk '/differ/ {print $5}; /EOF/ {print "end of the shorter"}' | tr -d ,))"
      cmp -s "$dir/old.err" "$dir/new.err" || what="${what:+$what; }standard error"
    fi
    local smf=0
    [ -s "$dir/old.mid" ] && smf=1
    if [ -z "$what" ]; then
      printf '%d\tsame\t%s\t%s\t%s\n' "$number" "$old_rc" "$smf" "" >> "$work/results"
    else
      printf '%d\tdiffer\t%s\t%s\t%s\n' "$number" "$old_rc" "$smf" "$what" >> "$work/results"
    fi
  done < "$cases"
}

# The workers append whole short lines to one file; sorted afterwards.
: > "$work/results"
start=$(date +%s%N)
for ((w = 0; w < jobs; ++w)); do compare_cases "$w" & done
wait
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))

total=$(wc -l < "$cases")
compared=$(wc -l < "$work/results")
sort -n -o "$work/results" "$work/results"
differ=$(awk -F'\t' '$2 == "differ"' "$work/results" | wc -l)
converted=$(awk -F'\t' '$2 == "same" && $3 == 0 && $4 == 1' "$work/results" | wc -l)
refused=$(awk -F'\t' '$2 == "same" && $3 != 0' "$work/results" | wc -l)

echo "old: $old_bin"
echo "new: $new_bin"
echo "random songs: $random_count (+ $((random_count * 3)) damaged copies), seed $seed"
echo "pairs compared: $compared of $total, in $((elapsed / 1000)).$(printf '%03d' $((elapsed % 1000))) s"
echo "  alike and converted (status 0, SMF written): $converted"
echo "  alike and refused (status not 0): $refused"
echo "differences: $differ"
# Cases and differences of each kind of song.
awk -F'\t' 'NR == FNR {kind[NR] = $1; next}
  {n[kind[$1]]++; if ($2 == "differ") d[kind[$1]]++}
  END {split("real example stress random", order, " ")
       for (k = 1; k <= 4; ++k) if (n[order[k]] > 0)
         printf "  %-8s %5d pairs, %5d differ\n", order[k] ":", n[order[k]], d[order[k]]}' \
  "$cases" "$work/results"
if [ "$differ" -gt 0 ]; then
  echo "first differing cases:"
  awk -F'\t' '$2 == "differ" {print $1 "\t" $5}' "$work/results" | head -n 10 |
  while IFS=$'\t' read -r number what; do
    IFS=$'\t' read -r _ song set < <(sed -n "${number}p" "$cases")
    song=${song#"$work/"}
    echo "  $song [${set:-no switches}]: $what"
  done
fi
if [ "$compared" -ne "$total" ]; then
  echo "only $compared of $total cases were run" >&2
  exit 2
fi
[ "$differ" -eq 0 ] || exit 1
exit 0
