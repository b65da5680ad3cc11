// Builds closed MTrk chunks for the cutting tests the way the converter
// writes them: channel messages through Code3/Code2 (running status, the
// controller cache), meta and exclusive events through CodeStatus, events
// given at absolute ticks in order. Each chunk starts with a fresh
// controller cache, so that a test can build the same chunk twice.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "base/alloc.h"
#include "smf/encode.h"
#include "smf/outbuf.h"
#include "smf/writer.h"
#include "support/convert.h"

class ChunkWriter {
  public:
    explicit ChunkWriter(int32_t capacity = 1024)
        : buf_(trackedAlloc(scratchMemory(), capacity, "test chunk")), pos_(openChunk(buf_)) {}

    ChunkWriter& note(int32_t tick, uint8_t key, uint8_t velocity, uint8_t channel = 0) {
        return three(tick, 0x90, key, velocity, channel);
    }
    ChunkWriter& control(int32_t tick, uint8_t controller, uint8_t value, uint8_t channel = 0) {
        return three(tick, 0xB0, controller, value, channel);
    }
    ChunkWriter& bend(int32_t tick, uint8_t lsb, uint8_t msb, uint8_t channel = 0) {
        return three(tick, 0xE0, lsb, msb, channel);
    }
    ChunkWriter& program(int32_t tick, uint8_t value, uint8_t channel = 0) {
        return two(tick, 0xC0, value, channel);
    }
    ChunkWriter& pressure(int32_t tick, uint8_t value, uint8_t channel = 0) {
        return two(tick, 0xD0, value, channel);
    }
    // The cue point the debug command writes for [@] ('@') or [!] ('!').
    ChunkWriter& cue(int32_t tick, char mark) {
        return meta(tick, 0x07, {0x5B, static_cast<uint8_t>(mark), 0x5D});
    }
    ChunkWriter& tempo(int32_t tick, uint32_t microseconds) {
        return meta(tick, 0x51,
                    {static_cast<uint8_t>(microseconds >> 16),
                     static_cast<uint8_t>(microseconds >> 8), static_cast<uint8_t>(microseconds)});
    }
    ChunkWriter& meta(int32_t tick, uint8_t type, std::initializer_list<uint8_t> data) {
        pos_ += CodeStatus(buf_, pos_, delta(tick), runningStatus_, 0, 0xFF);
        putByte(buf_, pos_++, type);
        pos_ += putVarLen(buf_, pos_, static_cast<int32_t>(data.size()));
        for (uint8_t byte : data) putByte(buf_, pos_++, byte);
        return *this;
    }
    ChunkWriter& exclusive(int32_t tick, std::initializer_list<uint8_t> data) {
        pos_ += CodeStatus(buf_, pos_, delta(tick), runningStatus_, 0, 0xF0);
        pos_ += putVarLen(buf_, pos_, static_cast<int32_t>(data.size()));
        for (uint8_t byte : data) putByte(buf_, pos_++, byte);
        return *this;
    }
    // Bytes the converter never writes, behind a delta time.
    ChunkWriter& raw(int32_t tick, std::initializer_list<uint8_t> bytes) {
        pos_ += putVarLen(buf_, pos_, delta(tick));
        for (uint8_t byte : bytes) putByte(buf_, pos_++, byte);
        return *this;
    }

    TrackedBlock close(int32_t endTick) {
        closeChunk(buf_, pos_, delta(endTick));
        return std::move(buf_);
    }

  private:
    int32_t delta(int32_t tick) {
        EXPECT_GE(tick, last_) << "events must be given in order";
        int32_t d = tick - last_;
        last_ = tick;
        return d;
    }
    ChunkWriter& three(int32_t tick, uint8_t status, uint8_t a, uint8_t b, uint8_t channel) {
        int32_t before = last_;
        int32_t written =
            Code3(encoder_, buf_, pos_, delta(tick), runningStatus_, channel, status, a, b);
        if (written == 0) {
            ADD_FAILURE() << "the controller cache dropped a test event";
            last_ = before;
        }
        pos_ += written;
        return *this;
    }
    ChunkWriter& two(int32_t tick, uint8_t status, uint8_t value, uint8_t channel) {
        pos_ += Code2(encoder_, buf_, pos_, delta(tick), runningStatus_, channel, status, value);
        return *this;
    }

    EncoderState encoder_;
    TrackedBlock buf_;
    int32_t pos_;
    int32_t last_ = 0;
    uint8_t runningStatus_ = 0;
};
