/*
 * Advances fades and fills the starting state of track and song records. The header's tempo
 * replaces the -1 from initSongWork, so takeHeaderValues comes second.
 */
#include "convert/work.h"

#include "zmd/container.h"

FadeStep stepFade(Fader& fader) {
    constexpr uint16_t kFullLevel = 0x8000;
    // Going below 0 wraps to a large value: level 1 at speed 512 becomes 0xFFFF, which the test
    // below catches. Landing exactly on 0 still counts as going.
    fader.level = static_cast<uint16_t>(fader.level - fader.speed / 256);
    if (fader.speed > 0 && fader.level > kFullLevel) {
        fader.level = 0;
        fader.speed = 0;
        return fader.target == 0 ? FadeStep::silent : FadeStep::done;
    }
    if (fader.speed < 0 && fader.level > kFullLevel) {
        fader.level = kFullLevel;
        fader.speed = 0;
        return FadeStep::done;
    }
    return FadeStep::going;
}

void initTrackWork(const TrackInfo& info, const TrackExtra& /*extra*/, TrackWork& work) {
    work = TrackWork{};
    work.effectDepth.fill(0xFF);
    // Sign extension keeps the low nibble that isServiced tests: 0x81 becomes -127, still halted.
    work.playState = static_cast<int16_t>(static_cast<int8_t>(info.playState));
    work.noKeyOff = info.noKeyOff;
    work.stepDivider = static_cast<int8_t>(info.stepDivider);
    work.portSetting = info.portWord;
    work.channelId = info.channelId;
    work.dataStart = info.data;
    work.cmdPtr = info.data;
}

void initSongWork(SongWork& song) {
    song.tempo = -1;
    song.timerValue = 0;
    song.fade = Fader{};
    song.loopLeadTrack = 0;
    song.portMetaUsed = 0;
}

void takeHeaderValues(const ZmdHeader& header, SongWork& song) {
    song.timeSignature = header.timeSignature;
    song.wholeNoteTicks = header.wholeNoteTicks;
    song.tempo = header.tempo;
}
