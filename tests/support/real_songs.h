// The real songs of the shared collection: the ZMD files of a folder in name
// order, and the bytes of a file. Tests and benchmarks find the folder through
// the TOVO_SHARED_ZMD_DIR macro and skip when it is absent.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

// The *.ZMD files of the folder sorted by name; empty when the folder is absent.
std::vector<std::filesystem::path> realSongs(const std::filesystem::path& folder);

std::vector<uint8_t> readBinaryFile(const std::filesystem::path& path);
