// Finding and loading the source: the name completion with ".ZMD", the
// destination name with ".MID", and the reading of the whole file (or of the
// standard input) into the image, bounded by kLargestSource.
#pragma once
#include <string>

#include "cli/file_output.h"
#include "cli/switches.h"
#include "zmd/zbuf.h"

// The extension tried on a source not found under its own name, and the one
// a MIDI file's name gets.
inline constexpr const char* kSourceExtension = ".ZMD";
inline constexpr const char* kDestExtension = ".MID";
// The SoundFont of the song's FM voices stands beside the MIDI file.
inline constexpr const char* kSoundFontExtension = ".sf2";

// Completes the switches' sourceName and destName and returns the loaded
// image. Afterwards sourceName is the name under which the file was opened
// and destName the name under which the SMF is to be written. A destination
// given with -o that names an existing device, FIFO or socket keeps its name.
// source, when given, receives the identity of a regular file read.
Zbuf resolveAndLoad(SwitchState& switches, FileIdentity* source = nullptr);

// Loads a whole file ("-" = the standard input) as its bytes followed by four
// bytes 0xFF. The identity is checked on the first bytes before the rest is
// read (status 2 or 3), and a source larger than kLargestSource is refused
// (status 4), as is one that cannot be read to its end. Returns 0, or the
// system's error number when the file cannot be opened or is a directory.
// identity, when given, receives the identity of the file when it is regular.
int loadFile(const std::string& name, Zbuf& out, FileIdentity* identity = nullptr);

// Shift-JIS lead bytes: 0x81..0x9F and 0xE0..0xFC.
bool isSjisLeadByte(int byte);

// True when the name ends in a directory separator ("dir/"): it names a
// folder, in which the extension rule would make a hidden ".MID".
bool namesAFolder(const std::string& name);

// The SoundFont's name beside the MIDI file: its extension replaced.
std::string soundFontNameFor(const std::string& midiFile);

// The destination name for a source opened under openedSource: the given
// destination with its extension replaced, or, when none was given, the
// source's last path component with its extension replaced.
std::string destNameFor(const std::string& openedSource, const std::string& givenDest,
                        const std::string& extension);
