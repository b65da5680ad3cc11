// The one writer of meta events: what it writes, and what it refuses to
// write as the channel-message encoders refuse a data byte above 7F.
#include "smf/meta.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "smf/refusals.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

// Appends meta events to one block through putMeta, putText and putTextBytes, each call moving the
// write position on by the byte count it returns. The first test reads the written range back with
// parseEvents and compares it as text, so an encoding slip shows up as a wrong tick, type or
// payload. The second hands the same encoders contents they must refuse, and checks that the
// position never moved.
struct MetaWriter {
    TrackedBlock buf = trackedAlloc(scratchMemory(), 64, "test meta");
    int32_t pos = 0;

    void meta(int32_t delta, const MetaEvent& event) { pos += putMeta(buf, pos, delta, event); }
    void text(int32_t delta, uint8_t type, std::string_view words) {
        pos += putText(buf, pos, delta, type, words);
    }
};

TEST(SmfMeta, WritesEveryKindTheConverterAsksFor) {
    MetaWriter w;
    w.meta(0, MetaEvent{kTempoMetaType, 3, {0x07, 0xA1, 0x20}});
    // Ticks add up over the calls: 10 here, 210 after the delta of 200, which takes two bytes, and
    // 211 after the delta of 1.
    w.meta(10, MetaEvent{kTimeSignatureMetaType, 4, {0x03, 0xFF, 0x18, 0x08}});
    w.meta(0, MetaEvent{kKeySignatureMetaType, 2, {0xF9, 0x01}});
    w.meta(200, portSelectEvent(0x03));
    // putText stops at the zero byte, so only 61 62 of the five bytes are expected; putTextBytes
    // below keeps its zero.
    w.text(0, 0x03, std::string_view("ab\0cd", 5));
    w.meta(1, loopMarkEvent(kLoopStartMark));
    w.meta(0, loopMarkEvent(kLoopEndMark));
    w.pos += putTextBytes(w.buf, w.pos, 0, 0x01, std::string_view("a\0b", 3));
    EXPECT_EQ(formatEvents(parseEvents(w.buf, 0, w.pos).events),
              (std::vector<std::string>{"0: FF 51 03 07 A1 20", "10: FF 58 04 03 FF 18 08",
                                        "10: FF 59 02 F9 01", "210: FF 21 01 03",
                                        "210: FF 03 02 61 62", "211: FF 7F 02 58 00",
                                        "211: FF 7F 02 58 01", "211: FF 01 03 61 00 62"}));
}

// Events no player could read: the debug and fuzz builds stop at once, the
// others refuse the song; nothing is written either way.
TEST(SmfMeta, RefusesContentsNoPlayerReads) {
    MetaWriter w;
    // Each write is wrapped so that it runs only inside the check. The key signatures lie one past
    // the valid ranges: 0xF8 is -8 as a signed byte.
    const std::function<void()> writes[] = {
        [&] {
            w.meta(0, MetaEvent{kKeySignatureMetaType, 2, {0x08, 0x00}});
        },
        [&] {
            w.meta(0, MetaEvent{kKeySignatureMetaType, 2, {0xF8, 0x01}});
        },
        [&] {
            w.meta(0, MetaEvent{kKeySignatureMetaType, 2, {0x00, 0x02}});
        },
        [&] {
            w.meta(0, MetaEvent{kKeySignatureMetaType, 1, {0x00, 0x00}});
        },
        [&] {
            // The length is right here; the value is refused, since a quarter note cannot last
            // zero microseconds.
            w.meta(0, MetaEvent{kTempoMetaType, 3, {0x00, 0x00, 0x00}});
        },
        [&] {
            w.meta(0, MetaEvent{kTempoMetaType, 2, {0x07, 0xA1}});
        },
        [&] {
            w.meta(0, MetaEvent{kTimeSignatureMetaType, 3, {0x04, 0x02, 0x18}});
        },
        [&] {
            w.meta(0, MetaEvent{kPortMetaType, 0, {}});
        },
        [&] {
            w.meta(0, MetaEvent{0x2F, 0, {}});
        },
        [&] {
            w.meta(0, MetaEvent{kSequencerMetaType, 0, {}});  // no maker's id
        },
        [&] {
            w.meta(0, MetaEvent{kSequencerMetaType, 5, {}});  // more than it holds
        },
        [&] { w.text(0, 0x00, "x"); },
        [&] { w.text(0, 0x51, "xyz"); },
        [&] { w.pos += putTextBytes(w.buf, w.pos, 0, 0x10, "x"); },
    };
    for (const auto& write : writes) expectRefusedAsAFault(write, "meta event");
    // Where a refusal throws, it leaves before += adds anything; a death check runs the write in
    // another process.
    EXPECT_EQ(w.pos, 0);
}

}  // namespace
