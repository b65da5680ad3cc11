// Finding and loading the source: the name completion with ".ZMD", the
// destination name with ".MID", and the reading of the whole file (or of the
// standard input) into the image.
#pragma once
#include <string>

#include "zmd/zbuf.h"

// Completes switchState().sourceName and destName and returns the loaded
// image. Afterwards sourceName is the name under which the file was opened
// and destName the name under which the SMF is to be written.
Zbuf resolveAndLoad();

// Loads a whole file ("-" = the standard input) as its bytes followed by four
// bytes 0xFF. False when no file of that name can be opened (a directory
// counts as not found).
bool loadFile(const std::string& name, Zbuf& out);

// Shift-JIS lead bytes: 0x81..0x9F and 0xE0..0xFC.
bool isSjisLeadByte(int byte);

// The destination name for a source opened under openedSource: the given
// destination with its extension replaced, or, when none was given, the
// source's last path component with its extension replaced.
std::string destNameFor(const std::string& openedSource, const std::string& givenDest,
                        const std::string& extension);
