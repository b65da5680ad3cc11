// The slot lanes against the plain loops over the slots: both sets are
// compiled in every build, and each pass gives the same answer and leaves
// the same gates for the same slots. Where the build has no SSE2 the lanes
// are the loops themselves and the test compares them with themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "convert/shortcuts/slot_lanes.h"

namespace {

namespace fast = slot_lanes::lanes;
namespace plain = slot_lanes::portable;

// Gates and keys as the driver leaves them, and the values at the edges:
// free slots, sounding notes, gates at 0, ties (-32768), held notes (-1),
// chord members (-2), gates near 32767.
NoteSlots randomSlots(std::mt19937& engine) {
    static const int16_t kGates[] = {0, 0, 1, 2, 3, 17, 32766, 32767, -1, -2, -32768, 100, 5};
    static const uint8_t kKeys[] = {0x00, 0x3C, 0x3D, 0x7F, 0x80, 0xBC, 0xFF};
    NoteSlots slots;
    for (size_t s = 0; s < 16; ++s) {
        bool edge = engine() % 2 == 0;
        slots.gate[s] =
            edge ? kGates[engine() % std::size(kGates)] : static_cast<int16_t>(engine() & 0xFFFF);
        slots.key[s] = engine() % 3 == 0 ? kKeys[engine() % std::size(kKeys)]
                                         : static_cast<uint8_t>(engine() & 0xFF);
        slots.velocity[s] = static_cast<uint8_t>(engine() & 0x7F);
    }
    return slots;
}

std::string shown(const NoteSlots& slots) {
    std::string text;
    for (size_t s = 0; s < 16; ++s)
        text += std::to_string(slots.key[s]) + "/" + std::to_string(slots.gate[s]) + " ";
    return text;
}

TEST(SlotLanes, EveryPassAgreesWithThePlainLoops) {
    std::mt19937 engine(16);
    static const int32_t kCounts[] = {0, 1, 2, 7, 255, 32766, 32767, 32768, 70000, INT32_MAX};
    for (int round = 0; round < 20000; ++round) {
        const NoteSlots slots = randomSlots(engine);
        SCOPED_TRACE(shown(slots));
        ASSERT_EQ(fast::dueSlots(slots), plain::dueSlots(slots));
        ASSERT_EQ(fast::shortestSoundingGate(slots), plain::shortestSoundingGate(slots));
        ASSERT_EQ(fast::longestGate(slots), plain::longestGate(slots));
        ASSERT_EQ(fast::freeSlots(slots), plain::freeSlots(slots));
        ASSERT_EQ(fast::slotsWithNegativeGate(slots), plain::slotsWithNegativeGate(slots));
        uint8_t key = slots.key[engine() % 16];
        ASSERT_EQ(fast::slotsWithKeyByte(slots, key), plain::slotsWithKeyByte(slots, key));
        ASSERT_EQ(fast::slotsWithKeyByte(slots, 0x41), plain::slotsWithKeyByte(slots, 0x41));
        int16_t gate = slots.gate[engine() % 16];
        ASSERT_EQ(fast::slotsWithGate(slots, gate), plain::slotsWithGate(slots, gate));
        ASSERT_EQ(fast::slotsWithGate(slots, -32768), plain::slotsWithGate(slots, -32768));

        NoteSlots a = slots;
        NoteSlots b = slots;
        ASSERT_EQ(fast::countGatesOnce(a), plain::countGatesOnce(b));
        ASSERT_EQ(a.gate, b.gate);
        int32_t n = kCounts[engine() % std::size(kCounts)];
        a = slots;
        b = slots;
        ASSERT_EQ(fast::countGates(a, n), plain::countGates(b, n)) << n;
        ASSERT_EQ(a.gate, b.gate) << n;
        ASSERT_EQ(a.key, b.key);
    }
}

}  // namespace
