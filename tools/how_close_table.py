#!/usr/bin/env python3
"""The tables of docs/fm-voices.md from the note files of tovo_how_close.

usage: tools/how_close_table.py DIR SONG...   (DIR/SONG.tsv, as --notes wrote them)

A note is within 3 dB when its mean absolute band difference is at most 3 dB,
and follows the envelope when its frames correlate at 0.9 or more; "as
played" is the note in its track, "alone" the same note rendered by itself.
"""
import csv
import statistics
import sys


def passes(row, prefix):
    within = float(row[prefix + "band_abs_db"]) <= 3
    follows = float(row[prefix + "corr"]) >= 0.9
    return within, follows


def share(count, total):
    return f"{100 * count / total:.1f} %" if total else "-"


def main():
    folder, songs = sys.argv[1], sys.argv[2:]
    print("| song | notes | as played: within 3 dB | corr ≥ 0.9 | both | alone: within 3 dB | corr ≥ 0.9 | both |")
    print("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
    details = []
    totals = [0, [0, 0, 0], [0, 0, 0]]
    for song in songs:
        with open(f"{folder}/{song}.tsv", newline="") as f:
            rows = list(csv.DictReader(f, delimiter="\t"))
        n = len(rows)
        played = [passes(r, "") for r in rows]
        alone = [passes(r, "alone_") for r in rows]
        cells = [song, str(n)]
        for figures in (played, alone):
            cells += [share(sum(w for w, _ in figures), n), share(sum(c for _, c in figures), n),
                      share(sum(w and c for w, c in figures), n)]
        print("| " + " | ".join(cells) + " |")
        totals[0] += n
        for k, figures in ((1, played), (2, alone)):
            totals[k][0] += sum(w for w, _ in figures)
            totals[k][1] += sum(c for _, c in figures)
            totals[k][2] += sum(w and c for w, c in figures)
        misses = [i for i in range(n) if not all(played[i])]
        overlap = [i for i in misses if all(alone[i])]
        by_voice = {}
        for i in range(n):
            if not all(alone[i]):
                by_voice.setdefault(rows[i]["voice"], []).append(rows[i])
        low = [r for r in rows if float(r["alone_corr"]) < 0.9]
        close = [r for r in low if float(r["alone_env_apart_db"]) <= 1]
        worst = sorted(by_voice.items(), key=lambda kv: -len(kv[1]))[:3]
        voices = ", ".join(
            f"{v} {len(rs)} (band {statistics.median(float(r['alone_band_signed_db']) for r in rs):+.1f} dB, "
            f"corr {statistics.median(float(r['alone_corr']) for r in rs):.2f})" for v, rs in worst)
        details.append(f"- {song}: {len(misses)} misses as played, {len(overlap)} of them pass alone; "
                       f"misses alone by voice: {voices or 'none'}; of the {len(low)} notes alone below 0.9, "
                       f"{len(close)} have frames within 1 dB of the chip's once the level is matched")
    cells = ["all", str(totals[0])] + [share(x, totals[0]) for k in (1, 2) for x in totals[k]]
    print("| " + " | ".join(cells) + " |")
    print()
    print("\n".join(details))


if __name__ == "__main__":
    main()
