// The bytes of a track's command stream, each named once. The dispatcher
// routes a byte by its range (notes and the rest, the first bank, the second
// bank, the end of the track); sglMTrk1 and sglMTrk2 switch on the commands
// of their bank. A byte of a bank's range that is not named here is unknown.
#pragma once
#include <cstdint>

enum TrackByte : uint8_t {
    kLastNoteKey = 0x7F,     // 0x00..0x7F: a note of that key
    kRestByte = 0x80,        // a rest
    kFirstBankFirst = 0x81,  // 0x81..0xCF: sglMTrk1
    kFirstBankLast = 0xCF,
    kSecondBankFirst = 0xD0,  // 0xD0..0xFE: sglMTrk2
    kSecondBankLast = 0xFE,
    kEndOfData = 0xFF,  // the end of the track, never consumed
};

// The first bank (sglMTrk1).
enum FirstBankCommand : uint8_t {
    kCmdWait = 0x81,
    kCmdPortamentoSoundsFirst = 0x84,   // portamento note that sounds the first key
    kCmdPortamentoSoundsSecond = 0x85,  // portamento note that sounds the second key
    kCmdVolume = 0x90,
    kCmdRelativeVolume = 0x91,
    kCmdVelocity = 0x93,
    kCmdRelativeVelocity = 0x94,
    kCmdPitchLfoTarget = 0x95,
    kCmdPitchLfoMode = 0x96,
    kCmdPitchLfoFlags = 0x97,
    kCmdAutoBendSwitch = 0x98,
    kCmdIgnored99 = 0x99,  // one byte, ignored
    kCmdIgnored9B = 0x9B,  // one byte, ignored
    kCmdIgnored9C = 0x9C,  // one byte, ignored
    kCmdTieLegato = 0x9E,
    kCmdPcmMode = 0x9F,  // message only
    kCmdPan = 0xA0,
    kCmdRelativePan = 0xA1,
    kCmdSlotSeparation = 0xA2,  // message only
    kCmdDamper = 0xA3,
    kCmdKeyOffFlag = 0xA4,
    kCmdBendRange = 0xA5,
    kCmdFmFeedback = 0xA6,  // @F: message only
    kCmdTranspose = 0xAB,
    kCmdPitchLfoWave = 0xB0,
    kCmdDirectNoteOn = 0xB2,
    kCmdCtrlLfoMode = 0xB3,
    kCmdCtrlLfoStyle = 0xB4,
    kCmdCtrlLfoFlags = 0xB5,
    kCmdOpmRegister = 0xB6,     // message only
    kCmdOpmRegisterAlt = 0xB7,  // message only
    kCmdSetBend = 0xB8,
    kCmdDetune = 0xB9,
    kCmdControlChange = 0xBC,
    kCmdSendSignal = 0xBE,
    kCmdGateRatio = 0xBF,  // Q/@Q: message only
    kCmdTimerValue = 0xC1,
    kCmdRelativeTimerValue = 0xC2,
    kCmdTempo = 0xC3,
    kCmdRelativeTempo = 0xC4,
    kCmdDebug = 0xC5,
    kCmdBankSelect = 0xC6,
    kCmdProgram = 0xC7,
    kCmdProgramAlt = 0xC8,
    kCmdCtrlLfoWave = 0xC9,
    kCmdExclusiveIdentity = 0xCA,
    kCmdMeasureJump = 0xCB,  // reported as unknown, its measure number skipped
    kCmdPortChannel = 0xCC,
    kCmdRepeatStart = 0xCD,
    kCmdRepeatEnd = 0xCE,
    kCmdNrpn = 0xCF,
};

// The second bank (sglMTrk2).
enum SecondBankCommand : uint8_t {
    kCmdArmFlagIfAny = 0xD0,  // arms the flag it refers to, when it refers to one
    kCmdArmFlag = 0xD1,
    kCmdText = 0xD2,
    kCmdJumpOnce = 0xD3,
    kCmdJumpWhenArmed = 0xD4,
    kCmdCall = 0xD5,
    kCmdTrackFader = 0xD6,
    kCmdPassBranch = 0xD8,
    kCmdLastPassExit = 0xD9,
    kCmdPitchLfoCycleDepth = 0xDA,
    kCmdCtrlLfoDepthChange = 0xDB,
    kCmdKeySplit = 0xDE,
    kCmdAutoBend = 0xE0,
    kCmdAutoBendSemitones = 0xE1,
    kCmdPitchLfoSwitch = 0xE2,
    kCmdPitchLfoSpeed = 0xE3,
    kCmdPitchLfoDelays = 0xE4,
    kCmdCtrlLfoSwitch = 0xE5,
    kCmdCtrlLfoSpeed = 0xE6,
    kCmdCtrlLfoDelays = 0xE7,
    kCmdEffectDepths = 0xF0,
    kCmdChecksumExclusive = 0xF3,
    kCmdMidiStream = 0xF4,
    kCmdLoop = 0xF5,
    kCmdPortamentoSettings = 0xF6,
    kCmdCtrlLfoTarget = 0xF7,
    kCmdLyric = 0xF8,
    kCmdReturn = 0xF9,
    kCmdWaitSignal = 0xFB,
    kCmdNothingFD = 0xFD,  // no parameters, no effect
    kCmdNothingFE = 0xFE,  // no parameters, no effect
};

// The common section's commands, read once before the tracks play. Most
// only prepare the driver's own state and are skipped by their length.
enum CommonCommand : uint8_t {
    kCommonVersion = 0x00,    // 1 byte: the version the data was written for
    kCommonSkipped04 = 0x04,  // a string, or 8 bytes when it starts with 0
    kCommonTempo = 0x08,      // u16
    kCommonTimeBase = 0x0C,   // 18 bytes, the first two the ticks of a whole note
    kCommonSkipped10 = 0x10,  // 128 bytes
    kCommonSkipped14 = 0x14,  // 128 bytes
    kCommonFmVoice = 0x18,    // a 49-byte FM voice record
    kCommonWave = 0x1C,       // a wave-memory definition
    kCommonItems = 0x20,      // 8 bytes, two strings, an item block
    kCommonSkipped24 = 0x24,  // 2 bytes
    kCommonSkipped28 = 0x28,  // a string
    kCommonSkipped2C = 0x2C,  // 1 byte
    kCommonPort = 0x30,       // 1 byte: the port that a track's port word 0xFFFF means
    kCommonExclusive = 0x34,  // an exclusive message with its comment
    kCommonSkipped38 = 0x38,  // 1 byte, then a string or 5 bytes
    kCommonNothing3C = 0x3C,  // no parameters, no effect
    kCommonTitle = 0x40,      // a string
    kCommonComment = 0x44,    // a string
    kCommonNothing48 = 0x48,  // no parameters, no effect
    kCommonWait = 0x4C,       // u32 ticks
    kCommonEnd = 0xFF,
};
