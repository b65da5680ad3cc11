#include "support/test_environment.h"

#include "support/real_songs.h"

std::string whyNoRealSongs() {
    if (!realSongs(TOVO_SHARED_ZMD_DIR).empty()) return "";
    return std::string("no real songs (*.ZMD) in ") + TOVO_SHARED_ZMD_DIR +
           ", so the tests of real songs skip";
}

std::string whyNoTimedBuild() {
#ifdef TOVO_TIMED_BUILD
    return "";
#else
    return "time and memory are measured in optimised builds without sanitizers only, so the "
           "measuring tests skip";
#endif
}
