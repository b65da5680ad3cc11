// The identity of a ZMD file: byte 0x1A, "ZmuSiC" and a version byte 0x3n.
// It is checked on the first bytes of a source before the rest is read, so a
// large file of another kind is refused without being loaded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The bytes the identity occupies at the start of the file.
inline constexpr size_t kIdentitySize = 8;
// The name of the driver that follows byte 0.
inline constexpr char kZmdMagic[] = "ZmuSiC";
inline constexpr size_t kZmdMagicSize = sizeof kZmdMagic - 1;

// Ends the run when the first bytes are no Z-MUSIC v3 identity: status 2 for
// another kind of file, 3 for another version. Bytes past count read as 0xFF
// (the image guard), so a file too short to hold the identity fails the same
// checks as a wrong one. name is the file as it was opened.
void checkIdentity(const uint8_t* bytes, size_t count, const std::string& name);
