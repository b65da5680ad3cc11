// The encoders through which every event reaches a track buffer: the
// variable-length numbers of the SMF, the two- and three-byte channel
// messages with running status and the controller cache, and the opening byte
// of meta and exclusive events. Each writes at a position and returns the
// number of bytes written; the caller advances its position and, when the
// count is not 0, takes the event's tick as the track's lastEventTick.
#pragma once
#include <array>
#include <cstdint>

#include "base/alloc.h"

// A controller cell that no data byte (0..127) can equal: the next control
// change of that controller is always written.
inline constexpr uint8_t kControllerUnknown = 0xFF;

using ControllerCache = std::array<std::array<uint8_t, 128>, 64>;

constexpr ControllerCache filledControllerCache(uint8_t value) {
    ControllerCache cache{};
    for (auto& row : cache) row.fill(value);
    return cache;
}

struct EncoderState {
    // 0xFF: every channel message carries its status byte (-s); 0xFE: running status.
    uint8_t runningStatusAlways = 0xFE;
    // The last value sent per ChannelId and controller, or the mode value when
    // none was sent since the last setRunningStatusMode.
    ControllerCache controllerCache = filledControllerCache(0xFE);
};

int32_t putVarLen(TrackedBlock& buf, int32_t pos, int32_t value);
// Reads at most four bytes and nothing past the end of the buffer; returns
// the number of bytes read (0 when pos lies outside the buffer).
int32_t getVarLen(const TrackedBlock& buf, int32_t pos, int32_t& value);
int32_t varLenSize(int32_t value);

// Note on and off, polyphonic pressure, control change, pitch bend. Returns 0
// when the controller cache drops a control change.
int32_t Code3(EncoderState& encoder, TrackedBlock& buf, int32_t pos, int32_t delta,
              uint8_t& runningStatus, uint8_t channelId, uint8_t status, uint8_t data1,
              uint8_t data2);
// Program change, channel pressure.
int32_t Code2(const EncoderState& encoder, TrackedBlock& buf, int32_t pos, int32_t delta,
              uint8_t& runningStatus, uint8_t channelId, uint8_t status, uint8_t data);
// The delta time and the opening byte of a meta (0xFF) or exclusive (0xF0,
// 0xF7) event; the caller writes the rest. Ends running status.
int32_t CodeStatus(TrackedBlock& buf, int32_t pos, int32_t delta, uint8_t& runningStatus,
                   uint8_t channel, uint8_t byte);

// 0xFF (-s) or 0xFE: sets the running-status mode and forgets every cached
// controller value.
void setRunningStatusMode(EncoderState& encoder, uint8_t mode);
