#include "convert/commands/programs.h"

#include <algorithm>

#include "convert/commands/command_bytes.h"
#include "convert/track/emitters.h"
#include "convert/track_ref.h"
#include "smf/encode.h"
#include "smf/outbuf.h"

// Values the song data is not expected to hold, and what is done with them:
// - a bank byte of 0x80 or more in 0xC6 is sent as 127, a velocity of
//   0x81..0xFF in 0xB2 is sent (and kept as the default velocity) as 127, so
//   that no event carries a data byte of 0x80 or more; a key of 0x80 or more
//   in 0xB2 stays a fatal error of the channel-message writer;
// - 0xC6 re-sends the track's program only when one was selected before:
//   with none, there is nothing whose bank could change;
// - 0xCC may give a port above D or a channel above 15, so the ChannelId
//   falls outside 0..63. It is kept as computed: the status byte carries its
//   low four bits and the per-channel tables its value modulo 64. When the
//   assignment changes the ChannelId, the next channel message carries its
//   status byte, so that it is never read under the status of the previous
//   channel.

namespace {

constexpr uint16_t kCurrentPort = 0xFFFF;
constexpr uint8_t kMaxDataByte = 0x7F;

bool isProgramChange(uint8_t opcode) {
    return opcode == kCmdProgram || opcode == kCmdProgramAlt;
}

// The new bank takes effect only with a program change after it: unless the
// next command is one, the track's last program is sent again. Songs written
// for version 2 never do so.
bool resendProgram(Conversion& c, const TrackWork& track) {
    if (zmsVersionOf(c) < 3) return false;
    if (isProgramChange(readU8(c.zbuf, track.cmdPtr))) return false;
    return track.lastProgram != -1;
}

// The port the following channel messages of the track go to.
void writePortMeta(TrackRef t) {
    TrackWork& track = t.work();
    writePortSelect(t.events(), t.c.currentTick,
                    static_cast<uint8_t>(track.portSetting - kMidiPortA));
    t.c.song.portMetaUsed = 1;
}

}  // namespace

void cmdKeyOffFlag(TrackRef t) {
    TrackWork& track = t.work();
    track.noKeyOff = t.next();
}

void cmdTranspose(TrackRef t) {
    TrackWork& track = t.work();
    track.transpose = static_cast<int8_t>(t.next());
}

// A note-on as it stands: no transpose, no slot, no gate, never a note-off.
// The modulations start as after any note-on.
void cmdDirectNoteOn(TrackRef t) {
    TrackWork& track = t.work();
    uint8_t key = t.next();
    uint8_t velocity = t.next();
    if (velocity != 0x80) track.velocity = std::min(velocity, kMaxDataByte);
    writeChannelMessage(t.events(), t.c.currentTick, 0x90, key, track.velocity);
    track.effectFlags = static_cast<uint8_t>(track.effectFlags | kEffectsOfNote);
}

void cmdBankSelect(TrackRef t) {
    TrackWork& track = t.work();
    uint8_t msb = std::min(t.next(), kMaxDataByte);
    uint8_t lsb = std::min(t.next(), kMaxDataByte);
    bool withProgram = resendProgram(t.c, track);
    putBank(t.events(), track, t.c.currentTick, msb, lsb, withProgram);
}

void cmdProgram(TrackRef t) {
    TrackWork& track = t.work();
    uint16_t word = t.nextWord();
    putProgram(t.events(), track, t.c.currentTick, word);
}

// Port A is announced only once another port has been: a song that uses port
// A alone carries no port events.
void cmdPortChannel(TrackRef t) {
    TrackWork& track = t.work();
    uint16_t port = t.nextWord();
    uint16_t channel = t.nextWord();
    if (port == kCurrentPort) port = static_cast<uint16_t>(kMidiPortA + t.c.currentPort);
    track.portSetting = port;
    uint32_t portBase = static_cast<uint32_t>(port - kMidiPortA) * 16u;
    int16_t channelId = static_cast<int16_t>(static_cast<uint16_t>(channel + portBase));
    if (channelId != track.channelId) restartRunningStatus(track.out);
    track.channelId = channelId;
    if (track.portSetting > kMidiPortA || t.c.song.portMetaUsed != 0) writePortMeta(t);
}

// A byte of 0x80 or more leaves its field as it was.
void cmdExclusiveIdentity(TrackRef t) {
    TrackWork& track = t.work();
    for (uint8_t* field : {&track.exclMaker, &track.exclDevice, &track.exclModel}) {
        uint8_t byte = t.next();
        if (byte < 0x80) *field = byte;
    }
}
