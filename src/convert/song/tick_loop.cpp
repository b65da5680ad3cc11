#include "convert/song/tick_loop.h"

#include <algorithm>
#include <string>

#include "base/fatal.h"
#include "base/texts.h"
#include "convert/commands/dispatch.h"
#include "convert/commands/loop_census.h"
#include "convert/commands/tempo.h"
#include "convert/shortcuts/counting_run.h"
#include "convert/track/emitters.h"
#include "convert/track/notes.h"
#include "convert/track/tick_effects.h"
#include "smf/encode.h"
#include "smf/outbuf.h"
#include "smf/writer.h"

namespace {

constexpr int32_t kTrackReserve = 1024;
constexpr int32_t kTrackGrowth = 8192;
// Work is counted in units of about what it takes to step over one byte of
// the song; the weights below hold on this machine within a factor of two,
// so that the work limit bounds the time any song can take.
constexpr int64_t kWorkPerTrackLook = 6;  // a track looked at in a tick, ended or not
constexpr int64_t kWorkPerService = 16;   // gates, dispatch, counters of a serviced tick
constexpr int64_t kWorkPerCommand =
    48;  // besides the bytes it steps over (a note: its slots and restarts)
constexpr int64_t kWorkPerStep = 5;         // one modulation step
constexpr int64_t kWorkPerByteWritten = 5;  // an event costs more than its bytes

// The track comment of the extra record, or nothing when the track has none.
std::string trackName(const Zbuf& z, const TrackInfo& info, const TrackExtra& extra) {
    if (info.extraRef == kNoPosition || readU32(z, info.extraRef) == 0 || extra.text == kNoPosition)
        return {};
    uint32_t length = readU32(z, extra.text);
    if (length == 0) return {};
    ZPos text = extra.text + 4;
    if (!insideImage(z, text, length)) failOutsideImage(text + length);
    auto first = z.bytes.begin() + static_cast<std::ptrdiff_t>(text);
    return std::string(first, first + static_cast<std::ptrdiff_t>(length));
}

// With -l256 the performance tracks' clocks run ahead of the song's ticks by
// the init-code spacing, or by the exclusive spacing -x without one.
int32_t clockLead(const Conversion& c) {
    if (c.options.loopMode != tovo::LoopMode::marked) return 0;
    return c.initSpacing > 0 ? c.initSpacing : c.options.exclusiveSpacing;
}

// Opens track i's chunk and writes what precedes its first tick: the port
// select, the track name, the init codes of its channel.
void setUpTrack(Conversion& c, int32_t i, std::array<bool, 64>& initCodesDone) {
    size_t index = static_cast<size_t>(i);
    TrackedBlock& buffer = c.MTrk[index];
    int32_t& position = c.writePos[index];
    position = openChunk(buffer);
    TrackWork& track = c.tracks[index];
    initTrackWork(c.ti[index - 1], c.tx[index - 1], track);
    // The SoundFont's presets are found by the bank in force: a voice below
    // 128 after one above must select bank 0 again.
    track.bankWithEveryProgram = c.options.soundFont && track.portSetting == kFmPortWord;

    bool markedLoop = c.options.loopMode == tovo::LoopMode::marked;
    TrackEvents out = eventsOf(c, i);
    if (track.portSetting == kDisabledPortWord) {
        track.playState = kTrackEnded;
    } else {
        if (track.portSetting > kMidiPortA) {
            writePortSelect(out, 0, static_cast<uint8_t>(track.portSetting - kMidiPortA));
            c.song.portMetaUsed = 1;
        }
        std::string name = trackName(c.zbuf, c.ti[index - 1], c.tx[index - 1]);
        std::string_view shown = withoutTrailingLineEnds(name);
        if (!shown.empty()) writeTextEvent(out, 0, kTrackNameMetaType, shown);
    }

    // A disabled track takes its channel's init codes too, into a chunk that is
    // never written: a later track on that channel then starts without them.
    int cacheIndex = channelIndex(track.channelId);
    if (c.options.initCodes != tovo::InitCodes::none &&
        !initCodesDone[static_cast<size_t>(cacheIndex)]) {
        int32_t T = markedLoop ? c.startTick : c.startTick - c.pendingDelta;
        int32_t delay = T - initCodeTime(c.options);
        if (delay < 0) delay = 0;
        writeInitCodes(out, c.options.initCodes == tovo::InitCodes::all, c.initSpacing, delay);
        initCodesDone[static_cast<size_t>(cacheIndex)] = true;
        countDeltasFrom(track.out, T - clockLead(c));
    } else {
        countDeltasFrom(track.out, -clockLead(c));
    }
}

// Tested before every command; the tag is only formatted when the buffer grows.
void growTrackBuffer(Conversion& c, int32_t i) {
    size_t index = static_cast<size_t>(i);
    if (c.writePos[index] <= capacityOf(c.MTrk[index]) - kTrackReserve) return;
    growIfBeyondReserve(c.MTrk[index], c.writePos[index], kTrackReserve, kTrackGrowth,
                        formatText("MTrkStart[%d] makeMTrk", i));
}

void countWork(Conversion& c, int64_t amount) {
    c.workDone += amount;
    if (c.workDone > c.limits.work)
        fatalExit(tovo::Status::doesNotEnd, texts::workLimitReached, c.currentTick - c.startTick);
}

// One serviced tick of one track: gates, commands until it must wait, effects.
// Its work is what it costs: a unit for the service and for every command,
// the bytes the commands step over (a stream, a text, a word list is as long
// as the file makes it), the bytes written, and the modulation steps.
void serviceTrack(Conversion& c, int32_t i) {
    size_t index = static_cast<size_t>(i);
    TrackWork& track = c.tracks[index];
    // A counting run opens only with the shortcuts on (at the end of the
    // tick's effects): without them there is none to find here.
    if (onlyCounts(c, track)) {
        countWork(c, kWorkPerService + kWorkPerStep * stepsOfCountedService(c, track));
        return;
    }
    applyPendingCounts(track);
    int32_t startPosition = c.writePos[index];
    expireDueGates(c, i);
    int32_t commands = 0;
    while (track.waitTicks == 0 && isServiced(track.playState)) {
        growTrackBuffer(c, i);
        ZPos before = track.cmdPtr;
        dispatchTrackCommand(c, i);
        // Counted at once: repeats without a wait can run a long scan many
        // times over within one tick.
        countWork(c, kWorkPerCommand + std::max<int64_t>(0, int64_t{track.cmdPtr} - before));
        if (++commands > c.limits.commandsInOneTick)
            fatalExit(tovo::Status::doesNotEnd, texts::trackRunsEndlessly, i);
    }
    int64_t work = kWorkPerService;
    if (isServiced(track.playState)) {
        work += kWorkPerStep * tickEffects(c, i);
    } else {
        track.shortcuts.gateRanOut = true;  // not counted: scanned when it runs again
    }
    work += kWorkPerByteWritten * std::max(0, c.writePos[index] - startPosition);
    countWork(c, work);
}

// Ticks in which every running track only counts are taken together, with
// the work they would have counted. Only as many as the work limit allows
// in full are taken: the tick in which the work runs out is looked at as
// usual, so the limit stops the song in the same tick as it would without.
void skipTicksThatOnlyCount(Conversion& c) {
    TicksThatOnlyCount skipped = ticksThatOnlyCount(c);
    if (skipped.ticks == 0) return;
    int64_t workPerTick = kWorkPerTrackLook * c.trackCount + kWorkPerService * skipped.services +
                          kWorkPerStep * skipped.stepsPerTick;
    int64_t affordable = (c.limits.work - c.workDone) / workPerTick;
    int32_t ticks = static_cast<int32_t>(std::min<int64_t>(skipped.ticks, affordable));
    if (ticks <= 0) return;
    skipCountingTicks(c, ticks);
    countWork(c, ticks * workPerTick);
    c.currentTick += ticks;
}

// The conductor ends with its last event, the tracks on the song's last tick.
void closeChunks(Conversion& c) {
    writeEndOfTrack(conductorEvents(c), c.conductor.lastEventTick);
    for (int32_t i = 1; i <= c.trackCount; ++i) writeEndOfTrack(eventsOf(c, i), c.currentTick - 1);
}

}  // namespace

int32_t initCodeTime(const Options& options) {
    // Only the whole set is spaced; the bend range alone takes no time.
    return 15 * initCodeSpacing(options);
}

void writeInitCodes(const TrackEvents& out, bool full, int32_t spacing, int32_t delay) {
    struct Event {
        uint8_t status, data1, data2;
    };
    // Each event stands the spacing after the one written before it (a
    // control change the controller cache drops takes no time), the first
    // one the delay more. Each group starts with its status byte, and so
    // does the track's first message behind them.
    auto writeGroup = [&](const Event* events, size_t count) {
        restartRunningStatus(out.writer);
        for (size_t e = 0; e < count; ++e) {
            int32_t tick = out.writer.lastEventTick + spacing + (e == 0 ? delay : 0);
            writeChannelMessage(out, tick, events[e].status, events[e].data1, events[e].data2);
        }
        delay = 0;
    };
    if (full) {
        static const Event resetGroup[] = {
            {0xB0, 121, 0}, {0xB0, 124, 0}, {0xB0, 127, 0}, {0xB0, 122, 127},  {0xB0, 101, 0},
            {0xB0, 100, 1}, {0xB0, 6, 64},  {0xB0, 38, 0},  {0xB0, 101, 0},    {0xB0, 100, 2},
            {0xB0, 6, 64},  {0xB0, 7, 63},  {0xB0, 10, 64}, {0xE0, 0x00, 0x40}};
        writeGroup(resetGroup, std::size(resetGroup));
    }
    static const Event bendRangeGroup[] = {{0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 12}};
    writeGroup(bendRangeGroup, std::size(bendRangeGroup));
    restartRunningStatus(out.writer);
}

void songFadeTick(Conversion& c) {
    if (c.song.fade.speed == 0) return;
    if (stepFade(c.song.fade) == FadeStep::silent) {
        for (int32_t i = 1; i <= c.trackCount; ++i) workOf(c, i).playState = kTrackEnded;
        takeLoopCensus(c);
    }
}

void makeMTrk(Conversion& c) {
    uint8_t statusMode = c.options.statusEveryMessage ? 0xFF : 0xFE;
    setRunningStatusMode(c.encoder, statusMode);
    size_t slots = static_cast<size_t>(c.trackCount) + 1;
    trackedCharge(*c.memory, static_cast<int64_t>(slots * sizeof(TrackWork)), "TrackWork makeMTrk");
    c.tracks.assign(slots, TrackWork{});
    c.writePos.assign(slots, 0);
    c.writePos[0] = 8 + static_cast<int32_t>(getU32(c.MTrk[0], 4));

    c.initSpacing = initCodeSpacing(c.options);
    c.currentTick = c.startTick;
    // Tempo events of the tracks count their delta from the conductor's last
    // event on the tracks' clock, so that they stand at the tick of the command.
    countDeltasFrom(c.conductor, c.conductor.lastEventTick - clockLead(c));

    computeTimerValue(c.song, c.options.roundTempo);
    c.zmsVersion = static_cast<int32_t>(c.options.zmsVersion);
    c.keyOffSuppress = c.options.keyOffSuppress;

    std::array<bool, 64> initCodesDone{};
    for (int32_t t = 1; t <= c.trackCount; ++t) setUpTrack(c, t, initCodesDone);
    takeLoopCensus(c);
    // The init codes went through the controller cache; the tracks start with
    // it forgotten, so that their own first controllers are always written.
    setRunningStatusMode(c.encoder, statusMode);

    int32_t notRunning = 0;
    do {
        notRunning = 0;
        songFadeTick(c);
        // Every track is looked at on every tick, ended or not, so a song of
        // many tracks spends its work limit sooner.
        countWork(c, kWorkPerTrackLook * c.trackCount);
        for (int32_t t = 1; t <= c.trackCount; ++t) {
            TrackWork& track = c.tracks[static_cast<size_t>(t)];
            int8_t before = track.dividerCount;
            track.dividerCount = static_cast<int8_t>(track.dividerCount + 1);
            if (before < track.stepDivider) continue;
            track.dividerCount = 0;
            if (!isServiced(track.playState)) {
                ++notRunning;
                continue;
            }
            serviceTrack(c, t);
            recountForLoop(c, t);
        }
        ++c.currentTick;
        if (c.currentTick - c.startTick > c.limits.songTicks)
            fatalExit(tovo::Status::doesNotEnd, texts::songDoesNotEnd, c.limits.songTicks);
        if (c.limits.shortcuts && notRunning < c.trackCount) skipTicksThatOnlyCount(c);
    } while (notRunning < c.trackCount);

    closeChunks(c);
}
