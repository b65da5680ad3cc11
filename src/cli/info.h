// --info: a look inside a song without converting it into a file. Each song
// is described as text for a reader, or with --json as one JSON object on a
// line of its own (JSON Lines), for scripts.
#pragma once
#include <string>

#include "cli/switches.h"
#include "convert/options.h"
#include "tovo/tovo.h"

struct Console;

// Loads the song and prints what tovo::inspect finds in it: on the standard
// output, a song that cannot be loaded or converted as a line of its own (its
// message on the error stream) or, with --json, as an object with its status
// and message. Returns the song's status: 0, or that of its failure.
int inspectSong(SwitchState& switches, Console& console, const std::string& song,
                const Options& options, bool json);

// The song's facts as one line of JSON (no line end); song is the name as
// given. Every string is UTF-8: the song's cp932 texts are converted.
std::string songInfoJson(const std::string& song, const tovo::SongInfo& info);
