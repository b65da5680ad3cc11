#include "zmd/load.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "frame/alloc.h"
#include "frame/fatal.h"
#include "frame/switches.h"
#include "frame/texts.h"

namespace {

constexpr const char* kSourceExtension = ".ZMD";
constexpr const char* kDestExtension = ".MID";
constexpr int32_t kGuardSize = 4;
constexpr int32_t kStreamStartSize = 16384;
constexpr int32_t kLargestImage = std::numeric_limits<int32_t>::max();

// Where the last path component starts: just after the last directory
// separator. Both the backslash and "/" separate directories; the scan steps
// over two-byte Shift-JIS characters, so a second byte 0x5C is no backslash.
size_t lastComponentStart(const std::string& name) {
    size_t start = 0;
    size_t i = 0;
    while (i < name.size()) {
        uint8_t byte = static_cast<uint8_t>(name[i]);
        if (isSjisLeadByte(byte)) {
            i += 2;
            continue;
        }
        if (byte == '\\' || byte == '/') start = i + 1;
        ++i;
    }
    return start;
}

// Cuts the name at the last "." of its last path component and appends the
// extension. A "." that opens the component does not count, so ".song"
// becomes ".song.MID"; a "." in a directory name never counts.
std::string withExtension(const std::string& name, const std::string& extension) {
    size_t component = lastComponentStart(name);
    size_t dot = name.rfind('.');
    std::string result = name;
    if (dot != std::string::npos && dot > component) result.resize(dot);
    return result + extension;
}

// Moves the loaded bytes into the image and adds the 0xFF guard.
Zbuf imageOf(TrackedBlock& block, int32_t fileSize) {
    Zbuf image;
    image.bytes = std::move(block.bytes);
    for (int32_t i = 0; i < kGuardSize; ++i) image.bytes[static_cast<size_t>(fileSize + i)] = 0xFF;
    image.fileSize = fileSize;
    return image;
}

// Reads a stream of unknown length, doubling the buffer whenever it is full.
// POSIX streams carry no text translation, so the standard input is binary
// as it stands.
Zbuf readWholeStream(std::FILE* stream, const std::string& name) {
    TrackedBlock block = trackedAlloc(kStreamStartSize, "zbuf");
    int32_t stored = 0;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        if (stored == static_cast<int32_t>(block.bytes.size())) {
            if (stored > kLargestImage / 2) fatalExit(10, texts::reallocFailedIn, "zbuf");
            trackedRealloc(block, stored * 2, "zbuf");
        }
        block.bytes[static_cast<size_t>(stored)] = static_cast<uint8_t>(c);
        ++stored;
    }
    if (std::ferror(stream)) fatalExit(4, texts::readError, name.c_str());
    if (stored > kLargestImage - kGuardSize) fatalExit(10, texts::reallocFailedIn, "zbuf");
    trackedRealloc(block, stored + kGuardSize, "zbuf");
    return imageOf(block, stored);
}

}  // namespace

bool isSjisLeadByte(int byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool loadFile(const std::string& name, Zbuf& out) {
    if (name == "-") {
        out = readWholeStream(stdin, name);
        return true;
    }
    std::error_code ignored;
    if (std::filesystem::is_directory(name, ignored)) return false;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return false;

    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        // A pipe or device cannot be measured; it is read like the standard input.
        std::clearerr(file);
        out = readWholeStream(file, name);
        std::fclose(file);
        return true;
    }
    if (size > kLargestImage - kGuardSize) {
        std::fclose(file);
        fatalExit(10, texts::mallocFailedIn, "zbuf");
    }
    int32_t fileSize = static_cast<int32_t>(size);
    TrackedBlock block = trackedAlloc(fileSize + kGuardSize, "zbuf");
    size_t got = std::fread(block.bytes.data(), 1, static_cast<size_t>(fileSize), file);
    std::fclose(file);
    if (got < static_cast<size_t>(fileSize)) fatalExit(4, texts::readError, name.c_str());
    out = imageOf(block, fileSize);
    return true;
}

std::string destNameFor(const std::string& openedSource, const std::string& givenDest,
                        const std::string& extension) {
    if (!givenDest.empty()) return withExtension(givenDest, extension);
    // Without -o the SMF goes into the current directory.
    std::string name = withExtension(openedSource, extension);
    return name.substr(lastComponentStart(name));
}

Zbuf resolveAndLoad() {
    SwitchState& state = switchState();
    const std::string given = state.sourceName;

    // The name work area of the driver, kept in the allocation report.
    size_t longer = std::max(given.size(), state.destName.size());
    TrackedBlock workArea = trackedAlloc(
        static_cast<int32_t>(std::min<size_t>(longer + 16, kLargestImage)), "filename_ext");

    // The standard input as source needs a destination name or -c.
    if (!given.empty() && given[0] == '-' && switchValue('c') == -1 && state.destName.empty())
        fatalExit(11, "%s", texts::destNotSpecified);

    std::string opened = given;
    Zbuf image;
    if (!loadFile(opened, image)) {
        opened += kSourceExtension;
        if (!loadFile(opened, image)) fatalExit(1, texts::fileNotFound, given.c_str());
    }
    state.sourceName = opened;
    state.destName = destNameFor(opened, state.destName, kDestExtension);
    releaseBlock(workArea);
    return image;
}
