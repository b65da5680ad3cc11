#include "zmd/makecmn.h"

#include "smf/outbuf.h"
#include "smf/writer.h"

namespace {
CommonState theCommon;
}

CommonState& commonState() { return theCommon; }
void resetCommonState() { theCommon = CommonState{}; }
int32_t currentPort() { return theCommon.currentPort; }

// The commands of the common section are being built next; the conductor
// chunk is opened and its (empty) length written.
CommonResult makeCommon(Conversion& c, int32_t) {
    int32_t position = openChunk(c.MTrk[0]);
    putU32(c.MTrk[0], 4, static_cast<uint32_t>(position - 8));
    c.conductorLastTick = 0;
    return CommonResult{};
}
