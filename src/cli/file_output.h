// Writing the finished SMF where the command line sends it: a file, or the
// standard output. The library only assembles the file in memory; every
// file, temporary file and signal handler of the writing belongs here.
//
// A regular file is written completely, flushed to the disk and only then
// given its name, so a failure never leaves a truncated SMF and never
// destroys an older file of that name. It is written as an unnamed file
// where the file system allows (nothing is left behind whatever ends the
// run, SIGKILL included), else under a short temporary name (.tovo-XXXXXX)
// beside the destination that SIGINT, SIGTERM and SIGHUP remove.
//
// An existing destination is first opened for writing through the kernel,
// as the shell's ">" would open it: a symbolic link is followed only where
// the kernel lets this user follow it (fs.protected_symlinks), and only a
// file this user may write is replaced. The file that was opened is then
// replaced where it lies, the links to it kept; the new file keeps its
// permission bits (never set-user-ID, set-group-ID or sticky) and, where the
// process may set them, its owner and group. Other names of a hard-linked
// file keep the old contents. A device, FIFO or socket is written directly.
// A destination that is the source itself is refused.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "smf/writer.h"

// The file a source was read from (a regular file only), so that it is never
// taken as the destination.
struct FileIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// The chunks are written in one gathered write, straight from the buffers.
enum class TemporaryFile { unnamedWhereSupported, namedOnly };
void writeSmfToFile(const std::vector<uint8_t>& smf, const std::string& destName,
                    TemporaryFile temporaryFile = TemporaryFile::unnamedWhereSupported,
                    const FileIdentity& source = {});
void writeSmfToFile(const SmfChunks& smf, const std::string& destName,
                    TemporaryFile temporaryFile = TemporaryFile::unnamedWhereSupported,
                    const FileIdentity& source = {});
void writeSmfToStdout(const std::vector<uint8_t>& smf);
void writeSmfToStdout(const SmfChunks& smf);
