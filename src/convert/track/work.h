// The state of the driver model: one TrackWork per track between two ticks,
// one SongWork for the whole song. Every field keeps the width and signedness
// the driver gave it; wrap-around that the behaviour relies on goes through
// explicit casts at the place where it happens.
#pragma once
#include <array>
#include <cstdint>

#include "convert/shortcuts/steady_plans.h"
#include "convert/shortcuts/track_shortcuts.h"
#include "convert/track/event_writer.h"
#include "convert/track/glides.h"
#include "convert/track/modulation.h"
#include "convert/track/track_parts.h"
#include "tovo/tovo.h"
#include "zmd/zbuf.h"

struct TrackInfo;
struct ZmdHeader;
struct TrackExtra;

struct KeySplitEntry {
    int16_t lowKey = -1;
    int16_t highKey = -1;
    int16_t bank = -1;  // MSB * 128 + LSB
    int16_t program = -1;
};

// The states of TrackWork::playState. A low nibble other than 0 keeps the
// track from being serviced; 0x40 only remembers a signal that came first.
inline constexpr int16_t kTrackRunning = 0;
inline constexpr int16_t kTrackSignalled = 0x40;  // a signal arrived before the wait for it
inline constexpr int16_t kTrackWaitsForSignal = 0x42;
inline constexpr int16_t kTrackEnded = 0x81;
inline constexpr int16_t kTrackHaltedMask = 0x0F;

inline bool isServiced(int16_t playState) {
    return (playState & kTrackHaltedMask) == 0;
}

// TrackWork::trackFlags
inline constexpr uint8_t kPitchLfoRestartPending = 0x02;
inline constexpr uint8_t kTieKeyChangeBends = 0x10;  // a key change inside a tie is a bend
inline constexpr uint8_t kKeySplitActive = 0x80;

// TrackWork::effectFlags: which modulations follow the notes; a note sets the
// two note bits, a rest the two rest bits.
inline constexpr uint8_t kPitchLfoFollowsNotes = 0x80;
inline constexpr uint8_t kPitchLfoAfterRest = 0x40;
inline constexpr uint8_t kCtrlLfosFollowNotes = 0x20;
inline constexpr uint8_t kCtrlLfosAfterRest = 0x10;
inline constexpr uint8_t kEffectsOfNote = kPitchLfoFollowsNotes | kCtrlLfosFollowNotes;
inline constexpr uint8_t kEffectsOfRest = kPitchLfoAfterRest | kCtrlLfosAfterRest;

struct TrackWork {
    // Where the track stands in its data, and when it runs next.
    int16_t waitTicks = 0;
    int16_t playState = 0;
    int8_t stepDivider = 0;
    int8_t dividerCount = 0;
    ZPos dataStart = kNoPosition;
    ZPos cmdPtr = kNoPosition;
    ZPos returnPtr = kNoPosition;
    ZPos repeatPtr = kNoPosition;
    ZPos loopCmdPtr = kNoPosition;
    int32_t loopOutPtr = -1;  // output position in the track buffer; -1 = none
    int32_t loopDelta = 0;
    uint8_t loopMarkSeen = 0;

    // Where its messages go.
    uint16_t portSetting = 0;
    int16_t channelId = 0;

    // The parts.
    NoteSlots slots;
    PitchModulation pitchLfo;
    std::array<ControllerModulation, 4> ctrlLfo{};
    SteadySteps steady;  // kept for speed only
    Glides glide;
    Fader fader;
    StreamParser stream;
    EventWriter out;

    // Notes and the pitch bend.
    uint8_t noKeyOff = 0;
    int8_t transpose = 0;
    uint8_t soundingCount = 0;
    uint8_t lastKey = 0xFF;
    uint8_t velocity = 0x7F;
    int16_t ticksSinceNoteOn = 0;
    int16_t ticksSinceEvent = 0;
    int16_t lastBend = -1;
    int16_t bendBase = 0;
    int16_t legatoBend = 0;
    uint8_t bendRange = 12;
    uint8_t trackFlags = 0;
    uint8_t effectFlags = 0;

    // Sound parameters, and what was last sent of them.
    uint8_t lastBankMsb = 0xFF;
    uint8_t lastBankLsb = 0xFF;
    int16_t lastProgram = -1;
    bool bankWithEveryProgram = false;  // a program change sends bank 0 too, once a bank was sent
    std::array<KeySplitEntry, 8> keySplit{};
    uint8_t volume = 0xFF;
    uint8_t pan = 0x40;
    std::array<uint8_t, 5> effectDepth{};
    uint8_t exclMaker = 0xFF;
    uint8_t exclDevice = 0xFF;
    uint8_t exclModel = 0xFF;

    // Kept for speed only, apart from the driver's fields.
    TrackShortcuts shortcuts;
};

struct SongWork {
    uint16_t timeSignature = 0;
    uint16_t wholeNoteTicks = 0;
    int16_t tempo = -1;
    uint16_t timerValue = 0;
    Fader fade;  // the song's closing fade-out
    int16_t loopLeadTrack = 0;
    uint8_t portMetaUsed = 0;
    uint8_t tempoRounding = 0;  // set from -u when the tracks start, never cleared
};

// Fills a fresh record with the initial values and the track-table fields.
void initTrackWork(const TrackInfo& info, const TrackExtra& extra, TrackWork& work);
void initSongWork(SongWork& song);
// The song-wide values the header gives: time signature, timebase, tempo.
void takeHeaderValues(const ZmdHeader& header, SongWork& song);
