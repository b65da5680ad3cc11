/*
 * Finds song files directly inside one folder, without descending into subfolders, and loads a
 * file whole into memory.
 */
#include "support/real_songs.h"

#include <algorithm>
#include <fstream>
#include <iterator>

std::vector<std::filesystem::path> realSongs(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> songs;
    std::error_code error;
    // The error_code overload returns false for a missing folder instead of throwing.
    if (!std::filesystem::is_directory(folder, error)) return songs;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".ZMD") songs.push_back(entry.path());
    // Directory iteration has no specified order, so sorting keeps runs repeatable.
    std::sort(songs.begin(), songs.end());
    return songs;
}

std::vector<uint8_t> readBinaryFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>());
}
