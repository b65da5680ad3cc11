#include "smf/writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#if __has_include(<stdio_ext.h>)
#include <stdio_ext.h>
#endif

#include "frame/fatal.h"
#include "frame/switches.h"
#include "frame/texts.h"
#include "smf/chunk_events.h"
#include "smf/encode.h"
#include "smf/outbuf.h"

namespace {

constexpr uint32_t kMThdTag = 0x4D546864;  // "MThd"
constexpr int32_t kMThdSize = 14;

// Appends the chunk of buffer index, refusing a buffer whose length field
// reaches beyond the buffer (a chunk that was never closed).
void appendChunk(std::vector<uint8_t>& smf, const TrackedBlock& buf, size_t index) {
    int64_t length = getU32(buf, 4);
    if (getU32(buf, 0) != kMTrkTag || kChunkHeaderSize + length > capacityOf(buf))
        fatalExit(14, texts::chunkIncomplete, static_cast<int>(index));
    smf.insert(smf.end(), buf.bytes.begin(),
               buf.bytes.begin() + static_cast<std::ptrdiff_t>(kChunkHeaderSize + length));
}

bool isDisabled(const std::vector<TrackInfo>& ti, size_t index) {
    return index >= 1 && index - 1 < ti.size() && ti[index - 1].portWord == kDisabledPortWord;
}

// Writes every byte, resuming after partial writes; false on a failed write.
bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// A fresh name beside the destination, created exclusively so that no other
// file is ever overwritten; the mode follows the umask like a plain create.
int createTemporary(const std::string& destName, std::string& tempName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName =
            formatText("%s.%d-%d.tmp", destName.c_str(), static_cast<int>(::getpid()), attempt);
        int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool isExistingNonRegular(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// A device or pipe named as destination: written in place, as the stream it is.
void writeSmfToDevice(const std::vector<uint8_t>& smf, const std::string& destName) {
    int fd = ::open(destName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) fatalExit(1, texts::destinationCantOpen, destName.c_str());
    if (!writeAll(fd, smf)) {
        ::close(fd);
        fatalExit(5, "%s", texts::writeFailed);
    }
    if (::close(fd) != 0) fatalExit(6, "%s", texts::flushFailed);
}

// Forgets output that stdio still holds for the standard output, so that a
// failed SMF does not trickle out with a later text.
void discardPendingStdout() {
#if __has_include(<stdio_ext.h>)
    __fpurge(stdout);
#endif
    std::clearerr(stdout);
}

}  // namespace

void writeMThd(TrackedBlock& mthd, uint16_t trackCount, uint16_t division) {
    putU32(mthd, 0, kMThdTag);
    putU32(mthd, 4, 6);
    putU16(mthd, 8, 1);
    putU16(mthd, 10, trackCount);
    putU16(mthd, 12, division);
}

int32_t openChunk(TrackedBlock& buf) {
    putU32(buf, 0, kMTrkTag);
    putU32(buf, 4, 0);
    return kChunkHeaderSize;
}

int32_t closeChunk(TrackedBlock& buf, int32_t pos, int32_t delta) {
    pos += putVarLen(buf, pos, delta);
    putByte(buf, pos, 0xFF);
    putByte(buf, pos + 1, 0x2F);
    putByte(buf, pos + 2, 0x00);
    pos += 3;
    putU32(buf, 4, static_cast<uint32_t>(pos - kChunkHeaderSize));
    return pos;
}

std::vector<uint8_t> assembleSmf(const TrackedBlock& mthd, std::vector<TrackedBlock>& mtrk,
                                 const std::vector<TrackInfo>& ti) {
    // Sized once: growing the file chunk by chunk would copy it again and
    // again and hold up to twice its size. Each chunk goes as soon as it is
    // copied, and the reserved pages are only touched as the copy reaches
    // them, so the file and its chunks are never held twice.
    int64_t total = kMThdSize;
    for (size_t i = 0; i < mtrk.size(); ++i) {
        int64_t chunk = kChunkHeaderSize + static_cast<int64_t>(getU32(mtrk[i], 4));
        if (!isDisabled(ti, i) && chunk <= capacityOf(mtrk[i])) total += chunk;
    }
    std::vector<uint8_t> smf;
    smf.reserve(static_cast<size_t>(total));
    for (int32_t i = 0; i < kMThdSize; ++i) smf.push_back(getByte(mthd, i));
    for (size_t i = 0; i < mtrk.size(); ++i) {
        if (!isDisabled(ti, i)) appendChunk(smf, mtrk[i], i);
        releaseBlock(mtrk[i]);
    }
    return smf;
}

void writeSmfToFile(const std::vector<uint8_t>& smf, const std::string& destName) {
    if (destName.empty()) fatalExit(1, texts::destinationCantOpen, destName.c_str());
    if (isExistingNonRegular(destName)) {
        writeSmfToDevice(smf, destName);
        return;
    }
    std::string tempName;
    int fd = createTemporary(destName, tempName);
    if (fd < 0) fatalExit(1, texts::destinationCantOpen, destName.c_str());
    if (!writeAll(fd, smf)) {
        ::close(fd);
        ::unlink(tempName.c_str());
        fatalExit(5, "%s", texts::writeFailed);
    }
    // The data must be on the disk before the name points at it; close
    // reports the errors of writes the file system deferred.
    bool flushed = ::fsync(fd) == 0;
    flushed = ::close(fd) == 0 && flushed;
    if (!flushed) {
        ::unlink(tempName.c_str());
        fatalExit(6, "%s", texts::flushFailed);
    }
    if (::rename(tempName.c_str(), destName.c_str()) != 0) {
        ::unlink(tempName.c_str());
        fatalExit(1, texts::destinationCantOpen, destName.c_str());
    }
}

// The standard output of a POSIX system passes bytes unchanged; there is no
// text mode to leave.
void writeSmfToStdout(const std::vector<uint8_t>& smf) {
    size_t written = std::fwrite(smf.data(), 1, smf.size(), stdout);
    if (written != smf.size()) {
        discardPendingStdout();
        fatalExit(5, "%s", texts::writeFailed);
    }
    if (std::fflush(stdout) != 0) {
        discardPendingStdout();
        fatalExit(6, "%s", texts::flushFailed);
    }
}

void writeSmf(const std::vector<uint8_t>& smf) {
    if (switchValue('c') != -1) {
        writeSmfToStdout(smf);
    } else {
        writeSmfToFile(smf, switchState().destName);
    }
}
