// The state of the driver model: one TrackWork per track between two ticks,
// one SongWork for the whole song. Every field keeps the width and signedness
// the driver gave it; wrap-around that the behaviour relies on goes through
// explicit casts at the place where it happens.
#pragma once
#include <array>
#include <cstdint>

#include "convert/event_writer.h"
#include "zmd/zbuf.h"

struct TrackInfo;
struct ZmdHeader;
struct TrackExtra;

// Wave pointers point into the loaded image (the samples stay there).
using WavePtr = ZPos;

struct KeySplitEntry {
    int16_t lowKey = -1;
    int16_t highKey = -1;
    int16_t bank = -1;  // MSB * 128 + LSB
    int16_t program = -1;
};

// The states of TrackWork::playState. A low nibble other than 0 keeps the
// track from being serviced; 0x40 only remembers a signal that came first.
inline constexpr int16_t kTrackRunning = 0;
inline constexpr int16_t kTrackSignalled = 0x40;      // a signal arrived before the wait for it
inline constexpr int16_t kTrackWaitsForSignal = 0x42;
inline constexpr int16_t kTrackEnded = 0x81;
inline constexpr int16_t kTrackHaltedMask = 0x0F;

inline bool isServiced(int16_t playState) { return (playState & kTrackHaltedMask) == 0; }

struct TrackWork {
    // Controller LFO blocks (four LFOs, each driving one controller).
    std::array<int16_t, 4> ctrlLfoWave{};
    std::array<int8_t, 4> ctrlLfoDepthDelta{};
    std::array<int32_t, 4> ctrlLfoDepthAccum{};
    std::array<std::array<int8_t, 8>, 4> ctrlLfoDepth{};
    std::array<int16_t, 4> ctrlLfoDepthPeriod{};
    std::array<uint8_t, 4> ctrlLfoOptions{};
    std::array<int8_t, 4> ctrlLfoTarget{};
    std::array<uint8_t, 4> ctrlLfoDepthMode{};
    std::array<std::array<int16_t, 9>, 4> ctrlLfoDelay{};
    std::array<int16_t, 4> ctrlLfoKeyDelay{};
    std::array<int32_t, 4> ctrlLfoNextTick{};
    std::array<int16_t, 4> ctrlLfoSpeedNow{};
    std::array<int16_t, 4> ctrlLfoStepCount{};
    std::array<int32_t, 4> ctrlLfoValue{};
    std::array<uint8_t, 4> ctrlLfoMode{};
    std::array<uint8_t, 4> ctrlLfoSavedMode{};
    std::array<uint8_t, 4> ctrlLfoFlags{};
    std::array<uint8_t, 4> ctrlLfoResetValue{};
    std::array<uint8_t, 4> ctrlLfoOrigin{};
    std::array<uint8_t, 4> ctrlLfoController{};
    std::array<int32_t, 4> ctrlLfoIncrement{};
    std::array<WavePtr, 4> ctrlLfoWaveStart{};
    std::array<WavePtr, 4> ctrlLfoWavePos{};
    std::array<WavePtr, 4> ctrlLfoWaveEnd{};
    std::array<uint8_t, 4> ctrlLfoWaveLoop{};
    std::array<int8_t, 4> ctrlLfoWaveDir{};
    std::array<int8_t, 4> ctrlLfoDepthIndex{};
    std::array<int16_t, 4> ctrlLfoDepthDeltaCount{};
    std::array<int16_t, 4> ctrlLfoDepthDeltaDone{};
    std::array<int16_t, 4> ctrlLfoNoteCount{};
    std::array<int16_t, 4> ctrlLfoNotePeriod{};

    // Note slots.
    std::array<uint8_t, 16> slotKey{};
    std::array<uint8_t, 16> slotVelocity{};
    std::array<int16_t, 16> slotGate{};

    // Scheduling and identity.
    int16_t waitTicks = 0;
    int16_t playState = 0;
    uint8_t noKeyOff = 0;
    int8_t stepDivider = 0;
    int8_t dividerCount = 0;
    uint16_t portSetting = 0;
    int16_t channelId = 0;
    ZPos dataStart = kNoPosition;
    ZPos cmdPtr = kNoPosition;

    // Software pitch LFO, pitch bend, portamento and auto-bend.
    std::array<int16_t, 8> pitchLfoDepth{};
    int16_t pitchLfoWave = 2;
    std::array<int16_t, 9> pitchLfoDelay{};
    int16_t pitchLfoKeyDelay = 0;
    int8_t pitchLfoMode = 0;
    uint8_t pitchLfoSavedMode = 0;
    uint8_t pitchLfoFlags = 0;
    int8_t pitchLfoTarget = -1;
    uint8_t pitchLfoDepthMode = 1;
    int16_t lastBend = -1;
    int32_t pitchLfoNextTick = 0;
    int16_t pitchLfoSpeedNow = 6;
    int16_t pitchLfoStepCount = 0;
    int32_t pitchLfoOffset = 0;
    int32_t pitchLfoIncrement = 0;
    WavePtr pitchLfoWaveStart = kNoPosition;
    WavePtr pitchLfoWavePos = kNoPosition;
    WavePtr pitchLfoWaveEnd = kNoPosition;
    uint8_t pitchLfoWaveLoop = 0;
    int8_t pitchLfoWaveDir = 0;
    int8_t pitchLfoDepthIndex = -1;
    int16_t bendBase = 0;
    int16_t legatoBend = 0;
    int16_t portaDelay = 0;
    int16_t portaTicks = 0;
    int16_t autoBendDelay = 0;
    int16_t autoBendTicks = 0;
    int16_t portaDelaySetting = 0;
    int16_t portaTimeSetting = 0;
    int16_t portaTimeMemory = 0;
    int16_t autoBendTime = 0;
    int32_t slideOffset = 0;
    int8_t portaActive = 0;
    int8_t portaMode = 0;
    uint8_t autoBendFlags = 0;
    int8_t portaTieMode = 0;
    uint16_t autoBendTarget = 0;
    int32_t slideStep = 0;

    // Repeat bookkeeping, sound parameters and the rest.
    ZPos returnPtr = kNoPosition;
    int8_t transpose = 0;
    ZPos repeatPtr = kNoPosition;
    uint8_t lastBankMsb = 0xFF;
    uint8_t lastBankLsb = 0xFF;
    int16_t lastProgram = -1;
    uint8_t bendRange = 12;
    uint8_t loopMarkSeen = 0;
    uint8_t trackFlags = 0;
    uint8_t soundingCount = 0;
    uint8_t lastKey = 0xFF;
    uint8_t exclMaker = 0xFF;
    uint8_t exclDevice = 0xFF;
    uint8_t exclModel = 0xFF;
    std::array<uint8_t, 5> effectDepth{};
    uint8_t volume = 0xFF;
    uint8_t velocity = 0x7F;
    uint8_t pan = 0x40;
    uint8_t effectFlags = 0;
    ZPos loopCmdPtr = kNoPosition;
    int32_t loopOutPtr = -1;  // output position in the track buffer; -1 = none
    int32_t loopDelta = 0;
    std::array<KeySplitEntry, 8> keySplit{};
    int16_t fadeSpeed = 0;
    uint16_t fadeLevel = 0x8000;
    uint8_t fadeTarget = 0x80;
    int16_t ticksSinceNoteOn = 0;
    int16_t ticksSinceEvent = 0;
    uint8_t streamStatus = 0;
    uint8_t streamLength = 0;
    std::array<uint8_t, 512> streamBuffer{};
    EventWriter out;  // delta times and running status of the track's chunk
};

struct SongWork {
    uint16_t timeSignature = 0;
    uint16_t wholeNoteTicks = 0;
    int16_t tempo = -1;
    uint16_t timerValue = 0;
    int16_t songFadeSpeed = 0;
    uint16_t songFadeLevel = 0x8000;
    uint8_t songFadeTarget = 0x80;
    int16_t loopLeadTrack = 0;
    uint8_t portMetaUsed = 0;
    int32_t timer = 0;          // the timer tempo values count in (-t)
    uint8_t tempoRounding = 0;  // set from -u when the tracks start, never cleared
};

// Fills a fresh record with the initial values and the track-table fields.
void initTrackWork(const TrackInfo& info, const TrackExtra& extra, TrackWork& work);
void initSongWork(SongWork& song);
// The song-wide values the header gives: time signature, timebase, tempo.
void takeHeaderValues(const ZmdHeader& header, SongWork& song);
