// The note engine: notes and rests become note-ons and note-offs through the
// sixteen slots of a track, with ties, tied chords, held notes, key changes
// inside a tie played as bends, portamento notes and key-split programs.
#pragma once
#include <array>
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

// Bend for an interval of -12..+12 semitones (index + 12), clamped at both ends.
int16_t bendTable(int32_t index);

void notePath(TrackRef t);
void playNote(TrackRef t, uint8_t key, uint16_t step, uint16_t gate, uint8_t velocityByte);
void portamentoNote(TrackRef t, int32_t mode, uint16_t step, uint16_t gate, uint8_t velocityByte,
                    uint8_t fromKey, uint8_t toKey);
int findTiedSlot(const TrackWork& track, bool fast);
// The notes whose gate has run out go off; a track without a sounding note
// and without a wait marks that no note sounds (for the auto-bend).
void expireGates(TrackRef t);
// The same at the start of a service. With the shortcuts on, the count of
// the last service tells whether a gate ran out: the slots are only scanned
// then.
void expireDueGates(TrackRef t);
