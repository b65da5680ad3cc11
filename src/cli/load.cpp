#include "cli/load.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "cli/console.h"
#include "cli/switches.h"
#include "cli/system_reason.h"
#include "zmd/identity.h"

namespace {

constexpr int32_t kGuardSize = 4;
constexpr int32_t kStreamStartSize = 16384;

// Where the last path component starts: just after the last directory
// separator. "/" always separates: it is never the second byte of a
// Shift-JIS character, and a folder named in UTF-8 (E3 81 82 2F for "あ/")
// would otherwise lose its slash to the lead-byte rule. After the last "/"
// the backslash separates too, where the scan steps over two-byte Shift-JIS
// characters, so a second byte 0x5C is no backslash.
size_t lastComponentStart(const std::string& name) {
    size_t slash = name.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t i = start;
    while (i < name.size()) {
        uint8_t byte = static_cast<uint8_t>(name[i]);
        if (isSjisLeadByte(byte)) {
            i += 2;
            continue;
        }
        if (byte == '\\') start = i + 1;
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

// A name that ends in ".mid" in any case is already a MIDI file's name, and
// "tovo -o x.mid song && player x.mid" must find it on a file system that
// tells capitals apart.
bool hasMidiExtension(const std::string& name) {
    size_t component = lastComponentStart(name);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot <= component || name.size() - dot != 4) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return extension == "mid";
}

// The loaded bytes become the image, read where they lie, with the 0xFF guard.
Zbuf imageOf(std::vector<uint8_t>& bytes, int32_t fileSize) {
    Zbuf image;
    bytes.resize(static_cast<size_t>(fileSize + kGuardSize));
    image.bytes = std::move(bytes);
    for (int32_t i = 0; i < kGuardSize; ++i) image.bytes[static_cast<size_t>(fileSize + i)] = 0xFF;
    image.fileSize = fileSize;
    return image;
}

[[noreturn]] void refuseTooLarge(const std::string& name) {
    fatalExit(tovo::Status::unreadable, texts::sourceTooLarge, shownName(name).c_str(),
              kLargestSource >> 20);
}

// Reads the rest of a stream of unknown length (a pipe, a FIFO, a device)
// after its first `stored` bytes, in large blocks, doubling the buffer
// whenever it is full. One byte beyond the bound is enough to refuse, so an
// endless input costs at most the bound in memory. POSIX streams carry no
// text translation, so the standard input is binary as it stands.
Zbuf readRestOfStream(std::FILE* stream, std::vector<uint8_t>& bytes, int32_t stored,
                      const std::string& name) {
    for (;;) {
        int32_t capacity = static_cast<int32_t>(bytes.size());
        if (stored == capacity) {
            if (capacity > kLargestSource) refuseTooLarge(name);
            bytes.resize(static_cast<size_t>(std::min(capacity * 2, kLargestSource + 1)));
            capacity = static_cast<int32_t>(bytes.size());
        }
        size_t got =
            std::fread(bytes.data() + stored, 1, static_cast<size_t>(capacity - stored), stream);
        stored += static_cast<int32_t>(got);
        if (stored < capacity) break;  // end of input or an error
    }
    if (std::ferror(stream))
        fatalExit(tovo::Status::unreadable, texts::readError, shownName(name).c_str());
    if (stored > kLargestSource) refuseTooLarge(name);
    return imageOf(bytes, stored);
}

// Reads the identity first and refuses a file of another kind before its
// size matters; only then is the rest read. statedSize is the size of a
// regular file (-1 for a stream): a file that delivers fewer bytes than it
// states is a read error.
Zbuf readSource(std::FILE* stream, int64_t statedSize, const std::string& name) {
    uint8_t prefix[kIdentitySize];
    size_t wanted = kIdentitySize;
    if (statedSize >= 0) wanted = std::min<size_t>(wanted, static_cast<size_t>(statedSize));
    size_t got = std::fread(prefix, 1, wanted, stream);
    // A stream may end within the identity, which then fails its check; a
    // regular file that ends before its stated size is a read error.
    if (std::ferror(stream) || (statedSize >= 0 && got < wanted))
        fatalExit(tovo::Status::unreadable, texts::readError, shownName(name).c_str());
    checkIdentity(prefix, got, shownName(name));
    if (statedSize > kLargestSource) refuseTooLarge(name);

    std::vector<uint8_t> bytes;
    if (statedSize < 0) {
        bytes.resize(static_cast<size_t>(kStreamStartSize));
        std::copy(prefix, prefix + got, bytes.begin());
        return readRestOfStream(stream, bytes, static_cast<int32_t>(got), name);
    }
    int32_t size = static_cast<int32_t>(statedSize);
    bytes.resize(static_cast<size_t>(size + kGuardSize));
    std::copy(prefix, prefix + got, bytes.begin());
    size_t rest = static_cast<size_t>(size) - got;
    if (std::fread(bytes.data() + got, 1, rest, stream) < rest)
        fatalExit(tovo::Status::unreadable, texts::readError, shownName(name).c_str());
    return imageOf(bytes, size);
}

// No file of that name: nothing there, or a path through something that is no directory.
bool isMissing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// A file the source was read from, recorded so that it is never written over.
void recordIdentity(const struct stat& info, FileIdentity* source) {
    if (source && S_ISREG(info.st_mode)) *source = {true, info.st_dev, info.st_ino};
}

// A destination that is a stream of its own (a device, a FIFO, a socket) is
// written under the name it has: /dev/null stays /dev/null.
bool isExistingStream(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ||
                                                S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

[[noreturn]] void refuseUnreadable(const std::string& name, int error) {
    SystemReason reason = systemReason(error);
    const std::string shown = shownName(name);
    throw FatalError{tovo::Status::unreadable,
                     formatIn(texts::sourceUnreadable, tovo::Language::japanese, shown.c_str(),
                              reason.ja.c_str()),
                     formatIn(texts::sourceUnreadable, tovo::Language::english, shown.c_str(),
                              reason.en.c_str())};
}

// Closes the file however the reading ends.
struct OpenFile {
    std::FILE* file;
    ~OpenFile() {
        if (file) std::fclose(file);
    }
};

}  // namespace

bool isSjisLeadByte(int byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

int loadFile(const std::string& name, Zbuf& out, FileIdentity* identity) {
    if (name == "-") {
        // The standard input may stand anywhere in a file, so its size says
        // nothing: it is read as a stream. It may still be a file that -o names.
        struct stat info {};
        if (::fstat(STDIN_FILENO, &info) == 0) recordIdentity(info, identity);
        out = readSource(stdin, -1, name);
        return 0;
    }
    OpenFile source{std::fopen(name.c_str(), "rb")};
    if (!source.file) return errno != 0 ? errno : EIO;
    struct stat info {};
    if (::fstat(::fileno(source.file), &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    recordIdentity(info, identity);
    out = readSource(source.file, S_ISREG(info.st_mode) ? static_cast<int64_t>(info.st_size) : -1,
                     name);
    return 0;
}

bool namesAFolder(const std::string& name) {
    return !name.empty() && lastComponentStart(name) == name.size();
}

std::string soundFontNameFor(const std::string& midiFile) {
    return withExtension(midiFile, kSoundFontExtension);
}

std::string destNameFor(const std::string& openedSource, const std::string& givenDest,
                        const std::string& extension) {
    if (!givenDest.empty()) {
        return hasMidiExtension(givenDest) ? givenDest : withExtension(givenDest, extension);
    }
    // Without -o the SMF goes into the current directory.
    std::string name = withExtension(openedSource, extension);
    return name.substr(lastComponentStart(name));
}

Zbuf resolveAndLoad(SwitchState& state, FileIdentity* source) {
    const std::string given = state.sourceName;

    // The standard input as source needs a destination name or -c. A name
    // that only starts with "-" (given after "--") is a file like any other.
    if (given == "-" && state.value('c') == -1 && state.destName.empty())
        fatalExit(tovo::Status::badSetting, texts::destNotSpecified);

    // The name as given first, then with ".ZMD" added. A name that exists
    // but cannot be read (a directory, no permission) is reported with the
    // system's reason unless the completed name can be read instead.
    std::string opened = given;
    Zbuf image;
    int failure = loadFile(opened, image, source);
    if (failure != 0) {
        int completedFailure = loadFile(given + kSourceExtension, image, source);
        if (completedFailure == 0) {
            opened = given + kSourceExtension;
        } else if (!isMissing(failure)) {
            refuseUnreadable(given, failure);
        } else if (!isMissing(completedFailure)) {
            refuseUnreadable(given + kSourceExtension, completedFailure);
        } else {
            fatalExit(tovo::Status::notFound, texts::fileNotFound, shownName(given).c_str());
        }
    }
    state.sourceName = opened;
    if (!isExistingStream(state.destName))
        state.destName = destNameFor(opened, state.destName, kDestExtension);
    return image;
}
