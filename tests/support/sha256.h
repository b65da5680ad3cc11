// SHA-256 of a byte string, as lower-case hex: the golden-output test keeps
// the hashes of the converted real songs, not the files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string sha256Hex(const std::vector<uint8_t>& bytes);
