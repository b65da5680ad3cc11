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
    int32_t spacing = initCodeSpacing(c.options);
    return spacing > 0 ? spacing : c.options.exclusiveSpacing;
}

// Opens the track's chunk and writes what precedes its first tick: the port
// select, the track name, the init codes of its channel.
void setUpTrack(TrackRef t, std::array<bool, 64>& initCodesDone) {
    Track& record = t.track;
    record.writePos = openChunk(record.chunk);
    TrackWork& track = record.work;
    initTrackWork(record.info, record.extra, track);
    // The SoundFont's presets are found by the bank in force: a voice below
    // 128 after one above must select bank 0 again.
    track.bankWithEveryProgram = t.c.options.soundFont && track.portSetting == kFmPortWord;

    bool markedLoop = t.c.options.loopMode == tovo::LoopMode::marked;
    TrackEvents out = eventsOf(t.c, record);
    if (track.portSetting == kDisabledPortWord) {
        track.playState = kTrackEnded;
    } else {
        if (track.portSetting > kMidiPortA) {
            writePortSelect(out, 0, static_cast<uint8_t>(track.portSetting - kMidiPortA));
            t.c.song.portMetaUsed = 1;
        }
        std::string name = trackName(t.c.zbuf, record.info, record.extra);
        std::string_view shown = withoutTrailingLineEnds(name);
        if (!shown.empty()) writeTextEvent(out, 0, kTrackNameMetaType, shown);
    }

    // A disabled track takes its channel's init codes too, into a chunk that is
    // never written: a later track on that channel then starts without them.
    int cacheIndex = channelIndex(track.channelId);
    if (t.c.options.initCodes != tovo::InitCodes::none &&
        !initCodesDone[static_cast<size_t>(cacheIndex)]) {
        int32_t T = markedLoop ? t.c.startTick : t.c.startTick - t.c.pendingDelta;
        int32_t delay = T - initCodeTime(t.c.options);
        if (delay < 0) delay = 0;
        writeInitCodes(out, t.c.options.initCodes == tovo::InitCodes::all,
                       initCodeSpacing(t.c.options), delay);
        initCodesDone[static_cast<size_t>(cacheIndex)] = true;
        countDeltasFrom(track.out, T - clockLead(t.c));
    } else {
        countDeltasFrom(track.out, -clockLead(t.c));
    }
}

// Tested before every command; the tag is only formatted when the buffer grows.
void growTrackBuffer(TrackRef t) {
    Track& record = t.track;
    if (record.writePos <= capacityOf(record.chunk) - kTrackReserve) return;
    growIfBeyondReserve(record.chunk, record.writePos, kTrackReserve, kTrackGrowth,
                        formatText("MTrkStart[%d] makeMTrk", t.number()));
}

void countWork(Conversion& c, int64_t amount) {
    c.workDone += amount;
    if (c.workDone > c.options.limits.work)
        fatalExit(tovo::Status::doesNotEnd, texts::workLimitReached, c.currentTick - c.startTick);
}

// One serviced tick of one track: gates, commands until it must wait, effects.
// Its work is what it costs: a unit for the service and for every command,
// the bytes the commands step over (a stream, a text, a word list is as long
// as the file makes it), the bytes written, and the modulation steps.
void serviceTrack(TrackRef t) {
    Track& record = t.track;
    TrackWork& track = record.work;
    // A counting run opens only with the shortcuts on (at the end of the
    // tick's effects): without them there is none to find here.
    if (onlyCounts(t.c, track)) {
        countWork(t.c, kWorkPerService + kWorkPerStep * stepsOfCountedService(t.c, track));
        return;
    }
    applyPendingCounts(track);
    int32_t startPosition = record.writePos;
    expireDueGates(t);
    int32_t commands = 0;
    while (track.waitTicks == 0 && isServiced(track.playState)) {
        growTrackBuffer(t);
        ZPos before = track.cmdPtr;
        dispatchTrackCommand(t);
        // Counted at once: repeats without a wait can run a long scan many
        // times over within one tick.
        countWork(t.c, kWorkPerCommand + std::max<int64_t>(0, int64_t{track.cmdPtr} - before));
        if (++commands > t.c.options.limits.commandsInOneTick)
            fatalExit(tovo::Status::doesNotEnd, texts::trackRunsEndlessly, t.number());
    }
    int64_t work = kWorkPerService;
    if (isServiced(track.playState)) {
        work += kWorkPerStep * tickEffects(t);
    } else {
        track.shortcuts.gateRanOut = true;  // not counted: scanned when it runs again
    }
    work += kWorkPerByteWritten * std::max(0, record.writePos - startPosition);
    countWork(t.c, work);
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
    int64_t affordable = (c.options.limits.work - c.workDone) / workPerTick;
    int32_t ticks = static_cast<int32_t>(std::min<int64_t>(skipped.ticks, affordable));
    if (ticks <= 0) return;
    skipCountingTicks(c, ticks);
    countWork(c, ticks * workPerTick);
    c.currentTick += ticks;
}

// The conductor ends with its last event, the tracks on the song's last tick.
void closeChunks(Conversion& c) {
    writeEndOfTrack(conductorEvents(c), c.conductor.out.lastEventTick);
    for (Track& record : c.tracks) writeEndOfTrack(eventsOf(c, record), c.currentTick - 1);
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
        for (Track& record : c.tracks) record.work.playState = kTrackEnded;
        takeLoopCensus(c);
    }
}

void makeMTrk(Conversion& c) {
    uint8_t statusMode = c.options.statusEveryMessage ? 0xFF : 0xFE;
    setRunningStatusMode(c.encoder, statusMode);
    size_t slots = static_cast<size_t>(c.trackCount) + 1;
    trackedCharge(*c.memory, static_cast<int64_t>(slots * sizeof(TrackWork)), "TrackWork makeMTrk");
    for (Track& track : c.tracks) track.work = TrackWork{};
    c.conductor.writePos = 8 + static_cast<int32_t>(getU32(c.conductor.chunk, 4));

    c.currentTick = c.startTick;
    // Tempo events of the tracks count their delta from the conductor's last
    // event on the tracks' clock, so that they stand at the tick of the command.
    countDeltasFrom(c.conductor.out, c.conductor.out.lastEventTick - clockLead(c));

    computeTimerValue(c.song, c.options.timer, c.options.roundTempo);

    std::array<bool, 64> initCodesDone{};
    for (int32_t t = 1; t <= c.trackCount; ++t) setUpTrack(trackRef(c, t), initCodesDone);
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
        for (Track& record : c.tracks) {
            TrackRef t{c, record};
            TrackWork& track = record.work;
            int8_t before = track.dividerCount;
            track.dividerCount = static_cast<int8_t>(track.dividerCount + 1);
            if (before < track.stepDivider) continue;
            track.dividerCount = 0;
            if (!isServiced(track.playState)) {
                ++notRunning;
                continue;
            }
            serviceTrack(t);
            recountForLoop(t);
        }
        ++c.currentTick;
        if (c.currentTick - c.startTick > c.options.limits.songTicks)
            fatalExit(tovo::Status::doesNotEnd, texts::songDoesNotEnd, c.options.limits.songTicks);
        if (c.options.limits.shortcuts && notRunning < c.trackCount) skipTicksThatOnlyCount(c);
    } while (notRunning < c.trackCount);

    closeChunks(c);
}
