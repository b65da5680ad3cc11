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
#include "smf/outbuf.h"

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
    // Per ChannelId, a count that moves whenever a value of its cache row may
    // have changed: while it stands, the row holds what it held.
    std::array<uint32_t, 64> rowChanges{};
};

int32_t putVarLen(TrackedBlock& buf, int32_t pos, int32_t value);
// Reads at most four bytes and nothing past the end of the buffer; returns
// the number of bytes read (0 when pos lies outside the buffer).
int32_t getVarLen(const TrackedBlock& buf, int32_t pos, int32_t& value);
int32_t varLenSize(int32_t value);

// Note on and off, polyphonic pressure, control change, pitch bend. Returns 0
// when the controller cache drops a control change.
inline int32_t Code3(EncoderState& encoder, TrackedBlock& buf, int32_t pos, int32_t delta,
                     uint8_t& runningStatus, uint8_t channelId, uint8_t status, uint8_t data1,
                     uint8_t data2);
// Program change, channel pressure.
inline int32_t Code2(const EncoderState& encoder, TrackedBlock& buf, int32_t pos, int32_t delta,
                     uint8_t& runningStatus, uint8_t channelId, uint8_t status, uint8_t data);
// The delta time and the opening byte of a meta (0xFF) or exclusive (0xF0,
// 0xF7) event; the caller writes the rest. Ends running status.
int32_t CodeStatus(TrackedBlock& buf, int32_t pos, int32_t delta, uint8_t& runningStatus,
                   uint8_t channel, uint8_t byte);

// 0xFF (-s) or 0xFE: sets the running-status mode and forgets every cached
// controller value.
void setRunningStatusMode(EncoderState& encoder, uint8_t mode);

// The encoders are called for nearly every byte of the output, so their
// common case is written here, where it is inlined into its callers: the
// controller cache first (a dropped control change costs nothing more), a
// delta of one byte, and the rare cases out of line.
namespace encode_detail {

inline constexpr uint8_t kMaxDataByte = 0x7F;

// A key or controller number beyond 127 (out of line: it ends the conversion).
[[noreturn]] void refuseKeyOrController(uint8_t data1);
// A data byte beyond 127 that the converter computed (out of line).
[[noreturn]] void dataByteFault(uint8_t data);

// Controllers whose equal values are still sent: bank select MSB and LSB
// (a program change after them relies on them) and all sound off.
inline bool alwaysSent(uint8_t controller) {
    return controller == 0 || controller == 32 || controller == 120;
}

// NRPN LSB/MSB, RPN LSB/MSB: they change what data entry means.
inline bool selectsParameter(uint8_t controller) {
    return controller >= 98 && controller <= 101;
}

// Whether the cache drops this control change: the controller already
// holds the value, and it is not one that is sent again all the same.
inline bool controlChangeDropped(const EncoderState& encoder, uint8_t channelId, uint8_t controller,
                                 uint8_t value) {
    return encoder.controllerCache[channelId & 63][controller] == value && !alwaysSent(controller);
}

// Control change through the cache: false when the controller already holds
// the value and the message is to be dropped.
inline bool passesControllerCache(EncoderState& encoder, uint8_t channelId, uint8_t controller,
                                  uint8_t value) {
    bool keep = !controlChangeDropped(encoder, channelId, controller, value);
    auto& row = encoder.controllerCache[channelId & 63];
    row[controller] = value;
    if (selectsParameter(controller)) {
        row[6] = kControllerUnknown;
        row[38] = kControllerUnknown;
        ++encoder.rowChanges[channelId & 63];
    }
    // A dropped change wrote the value the row held.
    if (keep) ++encoder.rowChanges[channelId & 63];
    return keep;
}

inline int32_t putDelta(TrackedBlock& buf, int32_t pos, int32_t delta) {
    if (static_cast<uint32_t>(delta) < 0x80) {
        putByte(buf, pos, static_cast<uint8_t>(delta));
        return 1;
    }
    return putVarLen(buf, pos, delta);
}

// The status byte, unless it repeats the track's last one. The key
// status + ChannelId tells the ports apart; keys of 256 and more never match
// the 8-bit stored value and always carry their status byte.
// True when the message carries its status byte; the key then becomes the
// track's running status.
inline bool statusWritten(const EncoderState& encoder, uint8_t& runningStatus, uint8_t channelId,
                          uint8_t status) {
    int32_t key = status + channelId;
    if (key == runningStatus && encoder.runningStatusAlways != 0xFF) return false;
    runningStatus = static_cast<uint8_t>(key);
    return true;
}

inline uint8_t statusByte(uint8_t status, uint8_t channelId) {
    return static_cast<uint8_t>(status + (channelId % 16));
}

inline int32_t putStatus(const EncoderState& encoder, TrackedBlock& buf, int32_t pos,
                         uint8_t& runningStatus, uint8_t channelId, uint8_t status) {
    if (!statusWritten(encoder, runningStatus, channelId, status)) return 0;
    putByte(buf, pos, statusByte(status, channelId));
    return 1;
}

}  // namespace encode_detail

using encode_detail::controlChangeDropped;

// Whether sending the controller's value again, while the channel holds it,
// changes nothing: the cache drops it, and it does not forget the data entry
// values.
inline bool plainController(uint8_t controller) {
    return !encode_detail::alwaysSent(controller) && !encode_detail::selectsParameter(controller);
}

// Room for the longest event of a one-byte delta (delta, status, two data
// bytes) at pos: the common case writes its bytes without a check each.
inline bool roomForShortEvent(const TrackedBlock& buf, int32_t pos, int32_t delta) {
    return static_cast<uint32_t>(delta) < 0x80 && pos >= 0 &&
           static_cast<size_t>(pos) + 4 <= buf.bytes.size();
}

inline int32_t Code3(EncoderState& encoder, TrackedBlock& buf, int32_t pos, int32_t delta,
                     uint8_t& runningStatus, uint8_t channelId, uint8_t status, uint8_t data1,
                     uint8_t data2) {
    using namespace encode_detail;
    if (data1 > kMaxDataByte) [[unlikely]]
        refuseKeyOrController(data1);
    if (data2 > kMaxDataByte) [[unlikely]]
        dataByteFault(data2);
    if (status == 0xB0 && !passesControllerCache(encoder, channelId, data1, data2)) return 0;
    if (roomForShortEvent(buf, pos, delta)) {
        uint8_t* out = buf.bytes.data() + pos;
        out[0] = static_cast<uint8_t>(delta);
        int32_t count = 1;
        if (statusWritten(encoder, runningStatus, channelId, status))
            out[count++] = statusByte(status, channelId);
        out[count] = data1;
        out[count + 1] = data2;
        return count + 2;
    }
    int32_t count = putDelta(buf, pos, delta);
    count += putStatus(encoder, buf, pos + count, runningStatus, channelId, status);
    putByte(buf, pos + count, data1);
    putByte(buf, pos + count + 1, data2);
    return count + 2;
}

inline int32_t Code2(const EncoderState& encoder, TrackedBlock& buf, int32_t pos, int32_t delta,
                     uint8_t& runningStatus, uint8_t channelId, uint8_t status, uint8_t data) {
    using namespace encode_detail;
    if (data > kMaxDataByte) [[unlikely]]
        dataByteFault(data);
    int32_t count = putDelta(buf, pos, delta);
    count += putStatus(encoder, buf, pos + count, runningStatus, channelId, status);
    putByte(buf, pos + count, data);
    return count + 1;
}
