// Passes over all sixteen note slots at once. Every service of every track
// counts the gates and asks whether one of a sounding note ran out, so on
// x86-64 the sixteen gates are taken as two registers of eight lanes and the
// keys as one of sixteen: a pass is a dozen instructions where the loop over
// the slots took fifty and more. The plain loops over the slots
// (slot_lanes::portable) are compiled in every build: they are what runs
// where there is no SSE2 and where the conversion's shortcuts are switched
// off, and a test drives both sets with the same slots.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>

#include "convert/track/track_parts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace slot_lanes {

// The slots for which the test holds, as bits (bit s for slot s), tested
// without branches.
inline uint32_t slotsWhere(auto test) {
    uint32_t mask = 0;
    for (int slot = 0; slot < 16; ++slot) mask |= static_cast<uint32_t>(test(slot) ? 1 : 0) << slot;
    return mask;
}

#if defined(__SSE2__)

namespace sse2 {

namespace detail {

inline __m128i lowGates(const NoteSlots& slots) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(slots.gate.data()));
}
inline __m128i highGates(const NoteSlots& slots) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(slots.gate.data() + 8));
}
inline void storeGates(NoteSlots& slots, __m128i low, __m128i high) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(slots.gate.data()), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(slots.gate.data() + 8), high);
}
inline __m128i keys(const NoteSlots& slots) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(slots.key.data()));
}

// Bit s set where slot s holds a sounding note (bit 7 of its key clear)
// whose gate is at 0.
inline uint32_t soundingAtZero(const NoteSlots& slots, __m128i low, __m128i high) {
    const __m128i zero = _mm_setzero_si128();
    __m128i atZero = _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_andnot_si128(keys(slots), atZero)));
}

// A gate above 0 goes down by n (at most 32767), not below 0.
inline __m128i countDown(__m128i gates, __m128i n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i running = _mm_cmpgt_epi16(gates, zero);
    __m128i counted = _mm_max_epi16(_mm_sub_epi16(gates, n), zero);
    return _mm_or_si128(_mm_and_si128(running, counted), _mm_andnot_si128(running, gates));
}

}  // namespace detail

// The slots whose note sounds and whose gate is at 0: due to end.
inline uint32_t dueSlots(const NoteSlots& slots) {
    return detail::soundingAtZero(slots, detail::lowGates(slots), detail::highGates(slots));
}

// One tick off every running gate (those above 0); returns whether the gate
// of a sounding note is at 0 afterwards.
inline bool countGatesOnce(NoteSlots& slots) {
    const __m128i zero = _mm_setzero_si128();
    __m128i low = detail::lowGates(slots);
    __m128i high = detail::highGates(slots);
    // A comparison that holds is -1 in its lane.
    low = _mm_add_epi16(low, _mm_cmpgt_epi16(low, zero));
    high = _mm_add_epi16(high, _mm_cmpgt_epi16(high, zero));
    detail::storeGates(slots, low, high);
    return detail::soundingAtZero(slots, low, high) != 0;
}

// n ticks off every running gate, none taken below 0; returns whether the
// gate of a sounding note is at 0 afterwards.
inline bool countGates(NoteSlots& slots, int32_t n) {
    // No gate is above 32767, so a larger count ends every running gate too.
    __m128i by = _mm_set1_epi16(static_cast<int16_t>(std::clamp<int32_t>(n, 0, INT16_MAX)));
    __m128i low = detail::countDown(detail::lowGates(slots), by);
    __m128i high = detail::countDown(detail::highGates(slots), by);
    detail::storeGates(slots, low, high);
    return detail::soundingAtZero(slots, low, high) != 0;
}

// The shortest running gate (above 0) of a sounding note; 32767 when there
// is none.
inline int16_t shortestSoundingGate(const NoteSlots& slots) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i none = _mm_set1_epi16(INT16_MAX);
    __m128i sounding = _mm_cmpgt_epi8(detail::keys(slots), _mm_set1_epi8(-1));
    __m128i low = detail::lowGates(slots);
    __m128i high = detail::highGates(slots);
    __m128i takeLow =
        _mm_and_si128(_mm_unpacklo_epi8(sounding, sounding), _mm_cmpgt_epi16(low, zero));
    __m128i takeHigh =
        _mm_and_si128(_mm_unpackhi_epi8(sounding, sounding), _mm_cmpgt_epi16(high, zero));
    __m128i m = _mm_min_epi16(
        _mm_or_si128(_mm_and_si128(takeLow, low), _mm_andnot_si128(takeLow, none)),
        _mm_or_si128(_mm_and_si128(takeHigh, high), _mm_andnot_si128(takeHigh, none)));
    m = _mm_min_epi16(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_min_epi16(m, _mm_shuffle_epi32(m, 0xB1));
    m = _mm_min_epi16(m, _mm_shufflelo_epi16(m, 0xB1));
    return static_cast<int16_t>(_mm_cvtsi128_si32(m));
}

// The largest of the sixteen gates, free slots included.
inline int16_t longestGate(const NoteSlots& slots) {
    __m128i m = _mm_max_epi16(detail::lowGates(slots), detail::highGates(slots));
    m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0xB1));
    m = _mm_max_epi16(m, _mm_shufflelo_epi16(m, 0xB1));
    return static_cast<int16_t>(_mm_cvtsi128_si32(m));
}

// The free slots (bit 7 of the key set).
inline uint32_t freeSlots(const NoteSlots& slots) {
    return static_cast<uint32_t>(_mm_movemask_epi8(detail::keys(slots)));
}

// The slots whose key byte is the key.
inline uint32_t slotsWithKeyByte(const NoteSlots& slots, uint8_t key) {
    __m128i same = _mm_cmpeq_epi8(detail::keys(slots), _mm_set1_epi8(static_cast<char>(key)));
    return static_cast<uint32_t>(_mm_movemask_epi8(same));
}

// The slots whose gate is the value.
inline uint32_t slotsWithGate(const NoteSlots& slots, int16_t gate) {
    const __m128i value = _mm_set1_epi16(gate);
    __m128i same = _mm_packs_epi16(_mm_cmpeq_epi16(detail::lowGates(slots), value),
                                   _mm_cmpeq_epi16(detail::highGates(slots), value));
    return static_cast<uint32_t>(_mm_movemask_epi8(same));
}

// The slots whose gate is below 0 (tied, held or a chord member).
inline uint32_t slotsWithNegativeGate(const NoteSlots& slots) {
    __m128i negative = _mm_packs_epi16(detail::lowGates(slots), detail::highGates(slots));
    return static_cast<uint32_t>(_mm_movemask_epi8(negative));
}

}  // namespace sse2

#endif

// The rules as loops over the slots, one slot at a time.
namespace portable {

inline bool sounding(const NoteSlots& slots, size_t s) {
    return slots.key[s] < 0x80;
}

inline uint32_t dueSlots(const NoteSlots& slots) {
    return slotsWhere([&](int s) {
        size_t slot = static_cast<size_t>(s);
        return slots.gate[slot] == 0 && sounding(slots, slot);
    });
}

inline bool countGates(NoteSlots& slots, int32_t n) {
    for (int16_t& gate : slots.gate)
        if (gate > 0) gate = static_cast<int16_t>(std::max(gate - n, 0));
    return dueSlots(slots) != 0;
}

inline bool countGatesOnce(NoteSlots& slots) {
    return countGates(slots, 1);
}

inline int16_t shortestSoundingGate(const NoteSlots& slots) {
    int16_t shortest = INT16_MAX;
    for (size_t s = 0; s < slots.gate.size(); ++s)
        if (sounding(slots, s) && slots.gate[s] > 0) shortest = std::min(shortest, slots.gate[s]);
    return shortest;
}

inline int16_t longestGate(const NoteSlots& slots) {
    return *std::max_element(slots.gate.begin(), slots.gate.end());
}

inline uint32_t freeSlots(const NoteSlots& slots) {
    return slotsWhere([&](int s) { return !sounding(slots, static_cast<size_t>(s)); });
}

inline uint32_t slotsWithKeyByte(const NoteSlots& slots, uint8_t key) {
    return slotsWhere([&](int s) { return slots.key[static_cast<size_t>(s)] == key; });
}

inline uint32_t slotsWithGate(const NoteSlots& slots, int16_t gate) {
    return slotsWhere([&](int s) { return slots.gate[static_cast<size_t>(s)] == gate; });
}

inline uint32_t slotsWithNegativeGate(const NoteSlots& slots) {
    return slotsWhere([&](int s) { return slots.gate[static_cast<size_t>(s)] < 0; });
}

}  // namespace portable

#if defined(__SSE2__)
namespace lanes = sse2;
#else
namespace lanes = portable;
#endif

// Each pass in the lanes where `fast` (the conversion's shortcuts) is set,
// else in the plain loops.
inline uint32_t dueSlots(const NoteSlots& slots, bool fast) {
    return fast ? lanes::dueSlots(slots) : portable::dueSlots(slots);
}
inline bool countGatesOnce(NoteSlots& slots, bool fast) {
    return fast ? lanes::countGatesOnce(slots) : portable::countGatesOnce(slots);
}
inline bool countGates(NoteSlots& slots, int32_t n, bool fast) {
    return fast ? lanes::countGates(slots, n) : portable::countGates(slots, n);
}
inline int16_t shortestSoundingGate(const NoteSlots& slots, bool fast) {
    return fast ? lanes::shortestSoundingGate(slots) : portable::shortestSoundingGate(slots);
}
inline int16_t longestGate(const NoteSlots& slots, bool fast) {
    return fast ? lanes::longestGate(slots) : portable::longestGate(slots);
}
inline uint32_t freeSlots(const NoteSlots& slots, bool fast) {
    return fast ? lanes::freeSlots(slots) : portable::freeSlots(slots);
}
inline uint32_t slotsWithKeyByte(const NoteSlots& slots, uint8_t key, bool fast) {
    return fast ? lanes::slotsWithKeyByte(slots, key) : portable::slotsWithKeyByte(slots, key);
}
inline uint32_t slotsWithGate(const NoteSlots& slots, int16_t gate, bool fast) {
    return fast ? lanes::slotsWithGate(slots, gate) : portable::slotsWithGate(slots, gate);
}
inline uint32_t slotsWithNegativeGate(const NoteSlots& slots, bool fast) {
    return fast ? lanes::slotsWithNegativeGate(slots) : portable::slotsWithNegativeGate(slots);
}

// The slots whose key, read as a signed byte as the driver compares it, is
// the key (a transposed key outside -128..127 is in none).
inline uint32_t slotsWithKey(const NoteSlots& slots, int32_t key, bool fast) {
    if (key < -128 || key > 127) return 0;
    return slotsWithKeyByte(slots, static_cast<uint8_t>(key), fast);
}

// The lowest slot of the set; -1 for none.
inline int firstOf(uint32_t set) {
    return set != 0 ? std::countr_zero(set) : -1;
}

}  // namespace slot_lanes
