#!/usr/bin/env bash
# Writes tests/e2e/golden_hashes.tsv: the SHA-256 of the MIDI file the built
# command writes for every real song beside the project, under each switch set
# the golden-output test checks (or the exit status when it fails). Run it
# after a change that is meant to change the output, and say so in the
# commit message.
#
#   tools/update_golden.sh [build-dir]     (default build/ci)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/ci}/tovo"
songs=../shared/zmd
table=tests/e2e/golden_hashes.tsv
[ -x "$bin" ] || { echo "no command at $bin: build it first" >&2; exit 1; }
[ -d "$songs" ] || { echo "no real songs at $songs" >&2; exit 1; }
switch_sets=("" "-l0" "-l1" "-l256" "-i" "-i0" "-v2" "-s" "-r")
{
  printf '# song\tswitches\tsha256 of the MIDI file, or the exit status\n'
  for song in "$songs"/*.ZMD; do
    for switches in "${switch_sets[@]}"; do
      # shellcheck disable=SC2086
      if hash=$("$bin" -c $switches "$song" 2>/dev/null | sha256sum); then
        result=${hash%% *}
      else
        result="status $?"
      fi
      printf '%s\t%s\t%s\n' "$(basename "$song")" "$switches" "$result"
    done
  done
} > "$table"
echo "wrote $(($(wc -l < "$table") - 1)) rows to $table"
