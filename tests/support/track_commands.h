// The command assembler of the tests: a track's commands as bytes, each
// command byte named as the converter names it (convert/command_bytes.h), so
// that a test reads as the song's commands rather than as hex:
//
//     using namespace track_commands;
//     Bytes body = cat({volume(100), note(60, 4, 2), wait(8), rest(4)});
//     ConversionRun run = runOneTrack(body);  // support/convert.h
//
// Lengths (steps, gates, waits) take the one-byte form below 0x80 and the
// two-byte form 0x80 | high, low from there; longLength writes the two-byte
// form of any value. Words are big-endian.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "convert/commands/command_bytes.h"

namespace track_commands {

using Bytes = std::vector<uint8_t>;

// The velocity byte of a note when a test does not care.
inline constexpr uint8_t kVelocity = 0x64;

// Command bytes put together from pieces.
inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The two bytes of a big-endian word parameter.
inline uint8_t hi(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}
inline uint8_t lo(uint16_t word) {
    return static_cast<uint8_t>(word);
}
inline Bytes word(uint16_t value) {
    return {hi(value), lo(value)};
}

inline Bytes longLength(uint16_t ticks) {
    return {static_cast<uint8_t>(0x80 | ticks >> 8), lo(ticks)};
}
inline Bytes length(uint16_t ticks) {
    if (ticks < 0x80) return {static_cast<uint8_t>(ticks)};
    return longLength(ticks);
}

// A note: key, step, gate, velocity.
inline Bytes note(uint8_t key, uint16_t step, uint16_t gate, uint8_t velocity = kVelocity) {
    return cat({{key}, length(step), length(gate), {velocity}});
}
// The same with both lengths in the two-byte form.
inline Bytes longNote(uint8_t key, uint16_t step, uint16_t gate, uint8_t velocity = kVelocity) {
    return cat({{key}, longLength(step), longLength(gate), {velocity}});
}
// A rest: step and gate, no velocity.
inline Bytes rest(uint16_t step, uint16_t gate = 1) {
    return cat({{kRestByte}, length(step), length(gate)});
}
inline Bytes longRest(uint16_t step, uint16_t gate = 1) {
    return cat({{kRestByte}, longLength(step), {static_cast<uint8_t>(gate)}});
}

// ---- The first bank ----

inline Bytes wait(uint16_t ticks) {
    return cat({{kCmdWait}, length(ticks)});
}
inline Bytes volume(uint8_t value) {
    return {kCmdVolume, value};
}
inline Bytes relativeVolume(int8_t delta) {
    return {kCmdRelativeVolume, static_cast<uint8_t>(delta)};
}
inline Bytes velocity(uint8_t value) {
    return {kCmdVelocity, value};
}
inline Bytes relativeVelocity(int8_t delta) {
    return {kCmdRelativeVelocity, static_cast<uint8_t>(delta)};
}
inline Bytes pan(uint8_t value) {
    return {kCmdPan, value};
}
inline Bytes relativePan(int8_t delta) {
    return {kCmdRelativePan, static_cast<uint8_t>(delta)};
}
inline Bytes damper(uint8_t value) {
    return {kCmdDamper, value};
}
inline Bytes bendRange(uint8_t semitones) {
    return {kCmdBendRange, semitones};
}
inline Bytes transpose(int8_t semitones) {
    return {kCmdTranspose, static_cast<uint8_t>(semitones)};
}
inline Bytes setBend(uint16_t value) {
    return cat({{kCmdSetBend}, word(value)});
}
inline Bytes detune(uint16_t value) {
    return cat({{kCmdDetune}, word(value)});
}
inline Bytes control(uint8_t number, uint8_t value) {
    return {kCmdControlChange, number, value};
}
inline Bytes tempo(uint16_t value) {
    return cat({{kCmdTempo}, word(value)});
}
inline Bytes relativeTempo(uint16_t delta) {
    return cat({{kCmdRelativeTempo}, word(delta)});
}
inline Bytes timerValue(uint16_t value) {
    return cat({{kCmdTimerValue}, word(value)});
}
inline Bytes relativeTimerValue(uint16_t delta) {
    return cat({{kCmdRelativeTimerValue}, word(delta)});
}
inline Bytes bankSelect(uint8_t msb, uint8_t lsb) {
    return {kCmdBankSelect, msb, lsb};
}
inline Bytes program(uint16_t number) {
    return cat({{kCmdProgram}, word(number)});
}
inline Bytes portChannel(uint16_t port, uint16_t channel) {
    return cat({{kCmdPortChannel}, word(port), word(channel)});
}
inline Bytes sendSignal(uint16_t trackIndex) {
    return cat({{kCmdSendSignal}, word(trackIndex)});
}

}  // namespace track_commands
