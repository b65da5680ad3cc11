/*
 * Sets up the track and song records before the first tick. initSongWork resets the tempo to -1,
 * so takeHeaderValues has to run after it.
 */
#include "convert/track/work.h"

#include "zmd/container.h"

void initTrackWork(const TrackInfo& info, const TrackExtra& /*extra*/, TrackWork& work) {
    work = TrackWork{};
    // The reset leaves these depths at 0, so the fill must follow it.
    work.effectDepth.fill(0xFF);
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
