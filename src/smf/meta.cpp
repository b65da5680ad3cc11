#include "smf/meta.h"

#include <cstdio>
#include <cstdlib>

#include "base/fatal.h"
#include "base/texts.h"
#include "smf/encode.h"
#include "smf/outbuf.h"

namespace {

constexpr uint8_t kLastTextType = 0x0F;

// The delta, 0xFF, the type and the length of a meta event; returns the
// bytes written.
int32_t putMetaHead(TrackedBlock& buffer, int32_t position, int32_t delta, uint8_t type,
                    int32_t length) {
    int32_t written = putVarLen(buffer, position, delta);
    putByte(buffer, position + written++, 0xFF);
    putByte(buffer, position + written++, type);
    return written + putVarLen(buffer, position + written, length);
}

// The converter asked for an event no player could read: the debug and fuzz
// builds stop at once, the others refuse the song rather than write it.
[[noreturn]] void metaEventFault(uint8_t type) {
#if !defined(NDEBUG) || defined(TOVO_HARD_CHECKS)
    std::fputs(formatIn(texts::metaEventFault, tovo::Language::japanese, type).c_str(), stderr);
    std::abort();
#else
    fatalExit(tovo::Status::invalidData, texts::metaEventFault, type);
#endif
}

}  // namespace

bool validKeySignature(uint8_t sf, uint8_t mi) {
    int32_t sharps = static_cast<int8_t>(sf);
    return sharps >= -7 && sharps <= 7 && mi <= 1;
}

bool validMetaEvent(const MetaEvent& event) {
    switch (event.type) {
        case kPortMetaType: return event.length == 1;
        case kTempoMetaType:
            return event.length == 3 && (event.data[0] | event.data[1] | event.data[2]) != 0;
        case kTimeSignatureMetaType: return event.length == 4;
        case kKeySignatureMetaType:
            return event.length == 2 && validKeySignature(event.data[0], event.data[1]);
        case kSequencerMetaType: return event.length >= 1 && event.length <= event.data.size();
        default: return false;  // the converter writes no other meta event of data bytes
    }
}

int32_t putMeta(TrackedBlock& buffer, int32_t position, int32_t delta, const MetaEvent& event) {
    if (!validMetaEvent(event)) [[unlikely]]
        metaEventFault(event.type);
    int32_t written = putMetaHead(buffer, position, delta, event.type, event.length);
    for (uint8_t k = 0; k < event.length; ++k) putByte(buffer, position + written++, event.data[k]);
    return written;
}

int32_t putText(TrackedBlock& buffer, int32_t position, int32_t delta, uint8_t type,
                std::string_view text) {
    // The text ends at its first zero byte.
    return putTextBytes(buffer, position, delta, type, text.substr(0, text.find('\0')));
}

int32_t putTextBytes(TrackedBlock& buffer, int32_t position, int32_t delta, uint8_t type,
                     std::string_view text) {
    if (type == 0 || type > kLastTextType) [[unlikely]]
        metaEventFault(type);
    int32_t written = putMetaHead(buffer, position, delta, type, static_cast<int32_t>(text.size()));
    for (char ch : text) {
        putByte(buffer, position + written, static_cast<uint8_t>(ch));
        ++written;
    }
    return written;
}
