// What some tests need from the machine or the build, and the reason they
// give when they skip without it. The TestEnvironment tests report each need;
// tests/skip_reasons.cmake turns those that are missing into ctest test names,
// so that a plain ctest run says why tests skipped.
#pragma once
#include <string>

// Empty when the shared folder of real songs holds ZMD files; otherwise why
// the tests of real songs skip.
std::string whyNoRealSongs();
// Empty in an optimised build without sanitizers, where time and memory are
// measured; otherwise why the measuring tests skip.
std::string whyNoTimedBuild();
// Empty where the command can be given a pseudo-terminal; otherwise why the
// tests of what it does on a terminal skip.
std::string whyNoTerminal();
// Empty when the tests run as root; otherwise why the tests that plant
// another user's files skip.
std::string whyNotRoot();
// Empty when the folder of the FM chip's reference output is there;
// otherwise why the test of the chip model against it skips.
std::string whyNoChipVectors();
// Empty when the program (fluidsynth, timidity) is on the path; otherwise
// why the tests that play our SoundFonts in it skip.
std::string whyNoPlayer(const std::string& program);
