#include "smf/writer.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <utility>
#if __has_include(<stdio_ext.h>)
#include <stdio_ext.h>
#endif

#include "base/fatal.h"
#include "base/texts.h"
#include "smf/chunk_events.h"
#include "smf/encode.h"
#include "smf/outbuf.h"

namespace {

constexpr uint32_t kMThdTag = 0x4D546864;  // "MThd"

// The length of the chunk of buffer index, refusing a buffer whose length
// field reaches beyond the buffer (a chunk that was never closed).
size_t closedChunkLength(const TrackedBlock& buf, size_t index) {
    int64_t length = getU32(buf, 4);
    if (getU32(buf, 0) != kMTrkTag || kChunkHeaderSize + length > capacityOf(buf))
        fatalExit(14, texts::chunkIncomplete, static_cast<int>(index));
    return static_cast<size_t>(kChunkHeaderSize + length);
}

bool isDisabled(const std::vector<TrackInfo>& ti, size_t index) {
    return index >= 1 && index - 1 < ti.size() && ti[index - 1].portWord == kDisabledPortWord;
}

// The bytes of the file as the pieces of one gathered write.
using Pieces = std::vector<iovec>;

Pieces piecesOf(const std::vector<uint8_t>& smf) {
    if (smf.empty()) return {};
    return {iovec{const_cast<uint8_t*>(smf.data()), smf.size()}};
}

Pieces piecesOf(const SmfChunks& smf) {
    Pieces pieces;
    pieces.reserve(smf.count());
    for (size_t i = 0; i < smf.count(); ++i) {
        if (smf.length(i) > 0)
            pieces.push_back(iovec{const_cast<uint8_t*>(smf.data(i)), smf.length(i)});
    }
    return pieces;
}

// The most pieces one gathered write takes.
#ifdef IOV_MAX
constexpr size_t kPiecesPerWrite = IOV_MAX;
#else
constexpr size_t kPiecesPerWrite = 16;  // the least any POSIX system allows
#endif

// Writes every piece in as few calls as the system allows, resuming after
// partial writes; false on a failed write.
bool writeAll(int fd, Pieces pieces) {
    size_t next = 0;
    while (next < pieces.size()) {
        int batch = static_cast<int>(std::min(pieces.size() - next, kPiecesPerWrite));
        ssize_t written = ::writev(fd, &pieces[next], batch);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        auto left = static_cast<size_t>(written);
        while (next < pieces.size() && left >= pieces[next].iov_len) left -= pieces[next++].iov_len;
        if (left > 0) {
            pieces[next].iov_base = static_cast<uint8_t*>(pieces[next].iov_base) + left;
            pieces[next].iov_len -= left;
        }
    }
    return true;
}

// The signals that end a run at a user's or a system's request. While a
// named temporary file exists they remove it before the run ends; SIGKILL
// cannot be caught, which is why an unnamed file is preferred.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The named temporary file the handler removes; armed only while it exists.
char pendingTemporary[4096];
volatile std::sig_atomic_t temporaryArmed = 0;

extern "C" void removeTemporaryAndEnd(int signalNumber) {
    if (temporaryArmed) ::unlink(pendingTemporary);
    // SA_RESETHAND has restored the default action; the signal, blocked
    // while this handler runs, ends the process once the handler returns.
    ::raise(signalNumber);
}

// Holds the ending signals back for a few system calls that must not be
// separated (a rename and the forgetting of the old name).
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int signalNumber : kEndingSignals) sigaddset(&set, signalNumber);
        ::sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t saved_;
};

// Installs the removing handler for as long as a named temporary file may
// exist, and puts the earlier handlers back afterwards. A signal the caller
// ignores (nohup, a background job) stays ignored.
class TemporaryRemovedOnSignal {
  public:
    TemporaryRemovedOnSignal() {
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
            struct sigaction action {};
            action.sa_handler = removeTemporaryAndEnd;
            action.sa_flags = SA_RESETHAND;
            sigemptyset(&action.sa_mask);
            for (int signalNumber : kEndingSignals) sigaddset(&action.sa_mask, signalNumber);
            installed_[i] = ::sigaction(kEndingSignals[i], nullptr, &saved_[i]) == 0 &&
                            saved_[i].sa_handler != SIG_IGN &&
                            ::sigaction(kEndingSignals[i], &action, nullptr) == 0;
        }
    }
    ~TemporaryRemovedOnSignal() {
        disarm();
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
            if (installed_[i]) ::sigaction(kEndingSignals[i], &saved_[i], nullptr);
        }
    }
    TemporaryRemovedOnSignal(const TemporaryRemovedOnSignal&) = delete;
    TemporaryRemovedOnSignal& operator=(const TemporaryRemovedOnSignal&) = delete;

    // Call with the signals held, so that the handler never sees half a name.
    static void arm(const std::string& name) {
        if (name.size() >= sizeof pendingTemporary) return;
        std::memcpy(pendingTemporary, name.c_str(), name.size() + 1);
        temporaryArmed = 1;
    }
    static void disarm() { temporaryArmed = 0; }

  private:
    struct sigaction saved_[std::size(kEndingSignals)]{};
    bool installed_[std::size(kEndingSignals)]{};
};

// A short name that no other program is likely to use, so that even a
// destination name of the longest length allowed leaves room for it.
std::string temporaryNameIn(const std::string& directory, int attempt) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix = static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
                   static_cast<uint64_t>(::getpid()) << 20 ^ static_cast<uint64_t>(attempt) << 40;
    std::string name = directory + "/.tovo-";
    for (int i = 0; i < 6; ++i) {
        name += letters[mix % (sizeof letters - 1)];
        mix /= sizeof letters - 1;
    }
    return name;
}

// The directory that holds the file: where its temporary file must be made,
// so that the final rename stays within one file system.
std::string directoryOf(const std::string& name) {
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

// Follows symbolic links to the file they lead to, so that the file is
// replaced and the links stay as they are. A relative link counts from the
// directory that holds the link. A link that leads nowhere gives the name
// of the file to create. False (with errno) on a loop or an unreadable link.
bool resolveLinks(std::string& name) {
    constexpr int kMostLinks = 40;  // the kernel's own limit for a path
    for (int depth = 0; depth < kMostLinks; ++depth) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size()) return false;
        target.resize(static_cast<size_t>(length));
        size_t slash = name.rfind('/');
        if (target[0] != '/' && slash != std::string::npos)
            target = name.substr(0, slash + 1) + target;
        name = target;
    }
    errno = ELOOP;
    return false;
}

// What the replaced file had: its permission bits go over to the new one.
struct Existing {
    bool exists = false;
    mode_t mode = 0;
};

// Writes the bytes, gives the file the mode of the file it replaces, and
// makes sure the data are on the disk before any name points at them.
// Returns 0 or the failure status (5 write, 6 flush, 1 mode).
int32_t fillFile(int fd, const Pieces& smf, const Existing& existing) {
    if (!writeAll(fd, smf)) return 5;
    if (existing.exists && ::fchmod(fd, existing.mode) != 0) return 1;
    return ::fsync(fd) == 0 ? 0 : 6;
}

[[noreturn]] void failWriting(int32_t status, const std::string& destName) {
    if (status == 5) fatalExit(5, texts::writeFailed);
    if (status == 6) fatalExit(6, texts::flushFailed);
    fatalExit(1, texts::destinationCantOpen, destName.c_str());
}

#ifdef O_TMPFILE
// Gives the unnamed file the name `name`; 0 or the system's error number.
int linkUnnamed(int fd, const std::string& name) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    int error = errno;
    // Without /proc, the descriptor itself can be linked by a privileged process.
    if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0 &&
        ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    return error;
}

// The file is written without a name, so whatever ends the run, SIGKILL
// included, leaves nothing behind. It gets the destination's name at once
// when there is no such file yet; otherwise it is linked under a short
// temporary name and renamed over the old file, with the ending signals held
// back for those two calls.
void writeUnnamed(int fd, const Pieces& smf, const std::string& target, const Existing& existing,
                  const std::string& destName) {
    int32_t status = fillFile(fd, smf, existing);
    if (status != 0) {
        ::close(fd);
        failWriting(status, destName);
    }
    int error = existing.exists ? EEXIST : linkUnnamed(fd, target);
    if (error == EEXIST) {
        SignalsHeld held;
        std::string directory = directoryOf(target);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string temporary = temporaryNameIn(directory, attempt);
            error = linkUnnamed(fd, temporary);
            if (error == EEXIST) continue;
            if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
                error = errno;
                ::unlink(temporary.c_str());
            }
            break;
        }
    }
    // fsync has already reported any write the file system deferred.
    ::close(fd);
    if (error != 0) fatalExit(1, texts::destinationCantOpen, destName.c_str());
}
#endif

// Where no unnamed file can be made: a named temporary file beside the
// destination, removed again when SIGINT, SIGTERM or SIGHUP ends the run.
void writeNamed(const Pieces& smf, const std::string& target, const Existing& existing,
                const std::string& destName) {
    TemporaryRemovedOnSignal cleanup;
    std::string temporary;
    int fd = -1;
    {
        SignalsHeld held;
        std::string directory = directoryOf(target);
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temporary = temporaryNameIn(directory, attempt);
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd >= 0) TemporaryRemovedOnSignal::arm(temporary);
    }
    if (fd < 0) fatalExit(1, texts::destinationCantOpen, destName.c_str());
    int32_t status = fillFile(fd, smf, existing);
    // close reports the errors of writes the file system deferred.
    if (::close(fd) != 0 && status == 0) status = 6;
    SignalsHeld held;
    if (status == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) status = 1;
    if (status != 0) ::unlink(temporary.c_str());
    TemporaryRemovedOnSignal::disarm();
    if (status != 0) failWriting(status, destName);
}

bool isExistingNonRegular(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// A device or pipe named as destination: written in place, as the stream it is.
void writeSmfToDevice(const Pieces& smf, const std::string& destName) {
    int fd = ::open(destName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) fatalExit(1, texts::destinationCantOpen, destName.c_str());
    if (!writeAll(fd, smf)) {
        ::close(fd);
        fatalExit(5, texts::writeFailed);
    }
    if (::close(fd) != 0) fatalExit(6, texts::flushFailed);
}

// Forgets output that stdio still holds for the standard output, so that a
// failed SMF does not trickle out with a later text.
void discardPendingStdout() {
#if __has_include(<stdio_ext.h>)
    __fpurge(stdout);
#endif
    std::clearerr(stdout);
}

void writePiecesToFile(const Pieces& smf, const std::string& destName,
                       TemporaryFile temporaryFile) {
    if (destName.empty()) fatalExit(1, texts::destinationCantOpen, destName.c_str());
    if (isExistingNonRegular(destName)) {
        writeSmfToDevice(smf, destName);
        return;
    }
    std::string target = destName;
    if (!resolveLinks(target)) fatalExit(1, texts::destinationCantOpen, destName.c_str());
    Existing existing;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        existing = {true, static_cast<mode_t>(info.st_mode & 07777)};

#ifdef O_TMPFILE
    if (temporaryFile == TemporaryFile::unnamedWhereSupported) {
        // The mode, as for any new file, is 0666 less the umask.
        int fd = ::open(directoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            writeUnnamed(fd, smf, target, existing, destName);
            return;
        }
        // File systems without unnamed files answer with one of these.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            fatalExit(1, texts::destinationCantOpen, destName.c_str());
    }
#else
    (void)temporaryFile;
#endif
    writeNamed(smf, target, existing, destName);
}

// The standard output of a POSIX system passes bytes unchanged; there is no
// text mode to leave. It goes through stdio, in order with the texts printed
// on it before.
void writePiecesToStdout(const Pieces& smf) {
    for (const iovec& piece : smf) {
        if (std::fwrite(piece.iov_base, 1, piece.iov_len, stdout) != piece.iov_len) {
            discardPendingStdout();
            fatalExit(5, texts::writeFailed);
        }
    }
    if (std::fflush(stdout) != 0) {
        discardPendingStdout();
        fatalExit(6, texts::flushFailed);
    }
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

SmfChunks takeChunks(const TrackedBlock& mthd, std::vector<TrackedBlock>& mtrk,
                     const std::vector<TrackInfo>& ti) {
    SmfChunks smf;
    for (size_t i = 0; i < SmfChunks::kMThdSize; ++i)
        smf.mthd_[i] = getByte(mthd, static_cast<int32_t>(i));
    smf.tracks_.reserve(mtrk.size());
    for (size_t i = 0; i < mtrk.size(); ++i) {
        if (isDisabled(ti, i)) {
            releaseBlock(mtrk[i]);
            continue;
        }
        size_t length = closedChunkLength(mtrk[i], i);
        smf.size_ += length;
        smf.tracks_.push_back({takeBytes(mtrk[i]), length});
    }
    return smf;
}

std::vector<uint8_t> SmfChunks::join() {
    // Sized once, and each chunk goes as soon as it is copied: the reserved
    // pages are only touched as the copy reaches them, so the file and its
    // chunks are never held twice. The pages a chunk is copied to are backed
    // in one call just before, rather than faulted in one by one.
    std::vector<uint8_t> smf;
    smf.reserve(size_);
    smf.insert(smf.end(), mthd_.begin(), mthd_.end());
    for (Track& track : tracks_) {
        backPagesForWrite(smf.data() + smf.size(), track.length);
        smf.insert(smf.end(), track.bytes.begin(), track.bytes.begin() + track.length);
        track.bytes.clear();
    }
    tracks_.clear();
    size_ = kMThdSize;
    return smf;
}

std::vector<uint8_t> assembleSmf(const TrackedBlock& mthd, std::vector<TrackedBlock>& mtrk,
                                 const std::vector<TrackInfo>& ti) {
    return takeChunks(mthd, mtrk, ti).join();
}

void writeSmfToFile(const std::vector<uint8_t>& smf, const std::string& destName,
                    TemporaryFile temporaryFile) {
    writePiecesToFile(piecesOf(smf), destName, temporaryFile);
}

void writeSmfToFile(const SmfChunks& smf, const std::string& destName,
                    TemporaryFile temporaryFile) {
    writePiecesToFile(piecesOf(smf), destName, temporaryFile);
}

void writeSmfToStdout(const std::vector<uint8_t>& smf) {
    writePiecesToStdout(piecesOf(smf));
}

void writeSmfToStdout(const SmfChunks& smf) {
    writePiecesToStdout(piecesOf(smf));
}
