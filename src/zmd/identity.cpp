/*
 * Tests the name, then the version, then byte 0; the first mismatch picks the exit status and
 * message.
 */
#include "zmd/identity.h"

#include "base/fatal.h"
#include "base/texts.h"

namespace {

uint8_t identityByte(const uint8_t* bytes, size_t count, size_t offset) {
    return offset < count ? bytes[offset] : 0xFF;
}

}  // namespace

void checkIdentity(const uint8_t* bytes, size_t count, const std::string& name) {
    for (size_t i = 0; i < kZmdMagicSize; ++i) {
        if (identityByte(bytes, count, 1 + i) != static_cast<uint8_t>(kZmdMagic[i]))
            fatalExit(tovo::Status::notZmd, texts::notZmdFile, name.c_str());
    }
    uint8_t version = identityByte(bytes, count, 7);
    // A byte of 0x2F passes 2 to the message; a missing byte, read as 0xFF, goes on to the next
    // test.
    if (version < 0x30)
        fatalExit(tovo::Status::notVersion3, texts::olderVersionData, name.c_str(), version >> 4);
    // Here 0x40 and above fail, as does a wrong byte 0 despite a matching name.
    if (identityByte(bytes, count, 0) != 0x1A || (version >> 4) != 3)
        fatalExit(tovo::Status::notVersion3, texts::probablyNotV3, name.c_str());
}
