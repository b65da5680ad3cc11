// Meta events: the writer through which every meta event the converter asks
// for reaches a chunk: tempo, time and key signatures, port selects, the
// sequencer-specific loop marks of -l256 and the text events (the
// end-of-track is the chunk writer's, smf/writer.h). Like the
// channel-message encoders refuse a data byte above 7F, it refuses an event
// whose contents no player could read: the converter checks what a song
// gives before it asks for the event, so a refusal here is a fault of the
// converter.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "base/alloc.h"

inline constexpr uint8_t kTrackNameMetaType = 0x03;
inline constexpr uint8_t kCuePointMetaType = 0x07;
inline constexpr uint8_t kPortMetaType = 0x21;
inline constexpr uint8_t kTempoMetaType = 0x51;
inline constexpr uint8_t kTimeSignatureMetaType = 0x58;
inline constexpr uint8_t kKeySignatureMetaType = 0x59;
inline constexpr uint8_t kSequencerMetaType = 0x7F;
// The loop marks of -l256, sequencer-specific FF 7F 02 58 00 at [do] and
// FF 7F 02 58 01 at [loop], for a sequencer that loops by itself.
inline constexpr uint8_t kLoopMarkId = 0x58;
inline constexpr uint8_t kLoopStartMark = 0x00;
inline constexpr uint8_t kLoopEndMark = 0x01;

// A meta event of a few data bytes: a tempo, a key or time signature, a
// port select, a loop mark.
struct MetaEvent {
    uint8_t type;
    uint8_t length;  // bytes of data in use
    std::array<uint8_t, 4> data;
};

// FF 21 01 pp: the port the following channel messages of the chunk go to.
inline MetaEvent portSelectEvent(uint8_t port) {
    return MetaEvent{kPortMetaType, 1, {port}};
}
// FF 7F 02 58 mm: a loop mark of -l256 (kLoopStartMark, kLoopEndMark).
inline MetaEvent loopMarkEvent(uint8_t mark) {
    return MetaEvent{kSequencerMetaType, 2, {kLoopMarkId, mark}};
}

// A key signature states -7..7 sharps (flats below 0, sf taken as a signed
// byte) and major (mi 0) or minor (mi 1); no other pair names a key.
bool validKeySignature(uint8_t sf, uint8_t mi);
// Whether a player can read the event: the length its type demands (tempo
// 3, time signature 4, key signature 2, port 1), a tempo of more than 0
// microseconds, a key signature that names a key, a sequencer-specific event
// that starts with its maker's id.
bool validMetaEvent(const MetaEvent& event);

// The event's bytes at a position, with the delta given; returns the bytes
// written. An invalid event is refused (out of line) and writes nothing.
int32_t putMeta(TrackedBlock& buffer, int32_t position, int32_t delta, const MetaEvent& event);
// A meta event of the type carrying the text up to its first zero byte;
// returns the bytes written. Text types are 0x01..0x0F.
int32_t putText(TrackedBlock& buffer, int32_t position, int32_t delta, uint8_t type,
                std::string_view text);
// The same carrying every byte of the text, zero bytes included (the
// comment of an exclusive in the common section is copied as it stands).
int32_t putTextBytes(TrackedBlock& buffer, int32_t position, int32_t delta, uint8_t type,
                     std::string_view bytes);
