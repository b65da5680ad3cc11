// The SMF around the events: the MThd chunk, the frame of each MTrk chunk
// (header, length, end-of-track), the assembly of the finished chunks into
// one file image and its writing to the destination or the standard output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "zmd/container.h"


// Format 1, the track count (conductor included) and ticks per quarter note.
void writeMThd(TrackedBlock& mthd, uint16_t trackCount, uint16_t division);
// Opens a chunk: "MTrk" and four bytes for its length; returns 8, the
// position of the first event.
int32_t openChunk(TrackedBlock& buf);
// Closes the chunk whose events end at pos: the delta time, FF 2F 00, and the
// length into bytes 4..7. Returns the new end position.
int32_t closeChunk(TrackedBlock& buf, int32_t pos, int32_t delta);
// The MThd chunk followed by every closed chunk in table order, the chunks of
// disabled tracks left out (buffer i >= 1 belongs to ti[i - 1]). Every chunk
// is released once copied.
std::vector<uint8_t> assembleSmf(const TrackedBlock& mthd, std::vector<TrackedBlock>& mtrk,
                                 const std::vector<TrackInfo>& ti);
// The two destinations of the MIDI file. A regular file is written completely,
// flushed to the disk and only then given its name, so a failure never leaves
// a truncated SMF and never destroys an older file of that name. It is written
// as an unnamed file where the file system allows (nothing is left behind
// whatever ends the run, SIGKILL included), else under a short temporary name
// (.tovo-XXXXXX) beside the destination that SIGINT, SIGTERM and SIGHUP remove.
// A symbolic link is followed and the file it leads to replaced; the replaced
// file's permission bits are kept, a new file gets 0666 less the umask. A
// destination that exists and is no regular file (a device, a pipe) is written
// directly.
enum class TemporaryFile { unnamedWhereSupported, namedOnly };
void writeSmfToFile(const std::vector<uint8_t>& smf, const std::string& destName,
                    TemporaryFile temporaryFile = TemporaryFile::unnamedWhereSupported);
void writeSmfToStdout(const std::vector<uint8_t>& smf);
