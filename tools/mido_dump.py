"""Prints the events of an SMF as mido reads them, in the line format of
tovo_smf_dump, so that the two readers can be compared line by line."""
import sys

import mido


def main(path):
    midi = mido.MidiFile(path)
    print("header", midi.type, len(midi.tracks), midi.ticks_per_beat)
    for number, track in enumerate(midi.tracks):
        tick = 0
        for message in track:
            tick += message.time
            data = bytes(message.bytes())
            if not message.is_meta and data[0] not in (0xF0, 0xF7):
                print(number, tick, "ch", data.hex().upper())
            elif message.is_meta:
                # FF, type, variable-length size, data
                body = data[2:]
                size_bytes = 1
                while body[size_bytes - 1] & 0x80:
                    size_bytes += 1
                print(number, tick, "meta", "%02X" % data[1], body[size_bytes:].hex().upper())
            else:
                # mido gives F0 data F7; the file holds F0, length, data with F7.
                print(number, tick, "sysex", "F0", data[1:].hex().upper())


if __name__ == "__main__":
    main(sys.argv[1])
