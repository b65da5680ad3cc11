#include "cli/file_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#if __has_include(<stdio_ext.h>)
#include <stdio_ext.h>
#endif

#include "base/fatal.h"
#include "base/texts.h"
#include "cli/console.h"
#include "cli/system_reason.h"

namespace {

// The name the standard output goes by in messages, as on the command line.
constexpr const char* kStandardOutputName = "-";

// A file failure: the text names the file (as the user typed it) and gives
// the system's reason.
using NameAndReason = texts::Format<const char*, const char*>;

[[noreturn]] void failOn(tovo::Status status, NameAndReason text, const std::string& name,
                         int error) {
    SystemReason reason = systemReason(error);
    const std::string shown = shownName(name);
    throw FatalError{status,
                     formatIn(text, tovo::Language::japanese, shown.c_str(), reason.ja.c_str()),
                     formatIn(text, tovo::Language::english, shown.c_str(), reason.en.c_str())};
}

[[noreturn]] void failNamed(tovo::Status status, texts::Format<const char*> text,
                            const std::string& name) {
    const std::string shown = shownName(name);
    throw FatalError{status, formatIn(text, tovo::Language::japanese, shown.c_str()),
                     formatIn(text, tovo::Language::english, shown.c_str())};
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
// partial writes; the system's error number of a failed write, or 0. A file
// that reaches the process's size limit fails with EFBIG: the program
// ignores SIGXFSZ.
int writeAll(int fd, Pieces pieces) {
    size_t next = 0;
    while (next < pieces.size()) {
        int batch = static_cast<int>(std::min(pieces.size() - next, kPiecesPerWrite));
        ssize_t written = ::writev(fd, &pieces[next], batch);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        auto left = static_cast<size_t>(written);
        while (next < pieces.size() && left >= pieces[next].iov_len) left -= pieces[next++].iov_len;
        if (left > 0) {
            pieces[next].iov_base = static_cast<uint8_t*>(pieces[next].iov_base) + left;
            pieces[next].iov_len -= left;
        }
    }
    return 0;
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
// directory that holds the link. Called only once the kernel has opened the
// file through the same links, so every one of them may be followed. False
// (with errno) on a loop or an unreadable link.
bool resolveLinks(std::string& name) {
    constexpr int kMostLinks = 40;  // the kernel's own limit for a path
    for (int depth = 0; depth < kMostLinks; ++depth) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size()) {
            if (length >= 0) errno = ENAMETOOLONG;
            return false;
        }
        target.resize(static_cast<size_t>(length));
        size_t slash = name.rfind('/');
        if (target[0] != '/' && slash != std::string::npos)
            target = name.substr(0, slash + 1) + target;
        name = target;
    }
    errno = ELOOP;
    return false;
}

bool isSymbolicLink(const std::string& name) {
    struct stat info {};
    return ::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// What the replaced file had: its permission bits and owner go over to the
// new one. A file that did not exist before has none of them, but one made
// through a dangling link is removed again if the writing fails.
struct Existing {
    bool exists = false;
    bool madeForThisRun = false;
    mode_t mode = 0;  // the permission bits alone: never set-user-ID, set-group-ID or sticky
    uid_t owner = 0;
    gid_t group = 0;
};

// The text of a failure that did not happen; never shown. It is made here,
// as a constant, because clang makes a text checked in a default member
// initializer while running rather than while compiling.
constexpr NameAndReason kNoFailureText = texts::writeFailedOn;

// A failure of the writing: its status, its text and the system's error.
struct Failure {
    tovo::Status status = tovo::Status::ok;
    NameAndReason text = kNoFailureText;  // read only when the status is not ok
    int error = 0;
};

// Writes the bytes, gives the file the owner and mode of the file it
// replaces, and makes sure the data are on the disk before any name points
// at them.
Failure fillFile(int fd, const Pieces& smf, const Existing& existing) {
    if (int error = writeAll(fd, smf))
        return {tovo::Status::writeFailed, texts::writeFailedOn, error};
    if (existing.exists) {
        // The owner first, as cp -p does: a change of owner may clear mode
        // bits. A user who may not give the file away keeps it, with the
        // old group where the user belongs to it.
        if (::fchown(fd, existing.owner, existing.group) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), existing.group);
        if (::fchmod(fd, existing.mode) != 0)
            return {tovo::Status::notFound, texts::destCantReplace, errno};
    }
    if (::fsync(fd) != 0) return {tovo::Status::flushFailed, texts::flushFailedOn, errno};
    return {};
}

// Where the new file failed to get its place: a new name could not be
// made, or the old file could not be replaced.
NameAndReason placeText(const Existing& existing) {
    if (existing.exists && !existing.madeForThisRun) return texts::destCantReplace;
    return texts::destCantCreate;
}

[[noreturn]] void failWriting(const Failure& failure, const std::string& target,
                              const Existing& existing, const std::string& destName) {
    if (existing.madeForThisRun) ::unlink(target.c_str());
    failOn(failure.status, failure.text, destName, failure.error);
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
    Failure failure = fillFile(fd, smf, existing);
    if (failure.status != tovo::Status::ok) {
        ::close(fd);
        failWriting(failure, target, existing, destName);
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
    if (error != 0)
        failWriting({tovo::Status::notFound, placeText(existing), error}, target, existing,
                    destName);
}
#endif

// Where no unnamed file can be made: a named temporary file beside the
// destination, removed again when SIGINT, SIGTERM or SIGHUP ends the run.
void writeNamed(const Pieces& smf, const std::string& target, const Existing& existing,
                const std::string& destName) {
    TemporaryRemovedOnSignal cleanup;
    std::string temporary;
    int fd = -1;
    int error = 0;
    {
        SignalsHeld held;
        std::string directory = directoryOf(target);
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temporary = temporaryNameIn(directory, attempt);
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            error = errno;
            if (fd < 0 && error != EEXIST) break;
        }
        if (fd >= 0) TemporaryRemovedOnSignal::arm(temporary);
    }
    if (fd < 0)
        failWriting({tovo::Status::notFound, placeText(existing), error}, target, existing,
                    destName);
    Failure failure = fillFile(fd, smf, existing);
    // close reports the errors of writes the file system deferred.
    if (::close(fd) != 0 && failure.status == tovo::Status::ok)
        failure = {tovo::Status::flushFailed, texts::flushFailedOn, errno};
    SignalsHeld held;
    if (failure.status == tovo::Status::ok && ::rename(temporary.c_str(), target.c_str()) != 0)
        failure = {tovo::Status::notFound, placeText(existing), errno};
    if (failure.status != tovo::Status::ok) ::unlink(temporary.c_str());
    TemporaryRemovedOnSignal::disarm();
    if (failure.status != tovo::Status::ok) failWriting(failure, target, existing, destName);
}

// A new file, or the replacement of a regular file at target.
void replaceFile(const Pieces& smf, const std::string& target, const Existing& existing,
                 TemporaryFile temporaryFile, const std::string& destName) {
#ifdef O_TMPFILE
    if (temporaryFile == TemporaryFile::unnamedWhereSupported) {
        // The mode, as for any new file, is 0666 less the umask.
        int fd = ::open(directoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            writeUnnamed(fd, smf, target, existing, destName);
            return;
        }
        // File systems without unnamed files answer with one of these.
        int error = errno;
        if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL)
            failWriting({tovo::Status::notFound, placeText(existing), error}, target, existing,
                        destName);
    }
#else
    (void)temporaryFile;
#endif
    writeNamed(smf, target, existing, destName);
}

// A device, FIFO or socket named as destination: written in place, as the
// stream it is, under its own name.
void writeToStream(int fd, const Pieces& smf, const std::string& destName) {
    if (int error = writeAll(fd, smf)) {
        ::close(fd);
        failOn(tovo::Status::writeFailed, texts::writeFailedOn, destName, error);
    }
    if (::close(fd) != 0) failOn(tovo::Status::flushFailed, texts::flushFailedOn, destName, errno);
}

// A socket cannot be opened; a listening local stream socket is connected to.
int connectToSocket(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool isSocket(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Opens an existing destination for writing as the shell would, without
// creating or truncating it, so the kernel applies its rules for links and
// permissions; a FIFO waits for its reader here, as under the shell.
int openExisting(const std::string& name) {
    for (;;) {
        int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

bool isSameFile(const struct stat& info, const FileIdentity& file) {
    return file.known && info.st_dev == file.device && info.st_ino == file.inode;
}

// Forgets output that stdio still holds for the standard output, so that a
// failed SMF does not trickle out with a later text.
void discardPendingStdout() {
#if __has_include(<stdio_ext.h>)
    __fpurge(stdout);
#endif
    std::clearerr(stdout);
}

void writePiecesToFile(const Pieces& smf, const std::string& destName, TemporaryFile temporaryFile,
                       const FileIdentity& source) {
    if (destName.empty()) failOn(tovo::Status::notFound, texts::destCantCreate, destName, ENOENT);
    Existing existing;
    int fd = openExisting(destName);
    if (fd < 0) {
        int error = errno;
        if (error == ENXIO && isSocket(destName)) {
            int socket = connectToSocket(destName);
            if (socket < 0) failOn(tovo::Status::notFound, texts::destCantOpen, destName, errno);
            writeToStream(socket, smf, destName);
            return;
        }
        if (error != ENOENT) failOn(tovo::Status::notFound, texts::destCantOpen, destName, error);
        if (!isSymbolicLink(destName)) {
            // No file of that name yet: a new one in its directory.
            replaceFile(smf, destName, existing, temporaryFile, destName);
            return;
        }
        // A link that leads nowhere: the kernel makes the file it names,
        // where it lets this user follow the link, and that file is then
        // replaced like any other.
        fd = ::open(destName.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) failOn(tovo::Status::notFound, texts::destCantCreate, destName, errno);
        existing.madeForThisRun = true;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        int error = errno;
        ::close(fd);
        failOn(tovo::Status::notFound, texts::destCantOpen, destName, error);
    }
    if (isSameFile(opened, source)) {
        ::close(fd);
        failNamed(tovo::Status::notFound, texts::destIsSource, destName);
    }
    if (!S_ISREG(opened.st_mode)) {
        writeToStream(fd, smf, destName);
        return;
    }
    ::close(fd);
    existing.exists = true;
    existing.mode = opened.st_mode & 0777;
    existing.owner = opened.st_uid;
    existing.group = opened.st_gid;
    // The file the kernel opened is replaced where it lies; the path to it
    // must still lead to that same file.
    std::string target = destName;
    struct stat there {};
    if (!resolveLinks(target))
        failOn(tovo::Status::notFound, texts::destCantReplace, destName, errno);
    if (::stat(target.c_str(), &there) != 0 || there.st_dev != opened.st_dev ||
        there.st_ino != opened.st_ino)
        failNamed(tovo::Status::notFound, texts::destChanged, destName);
    replaceFile(smf, target, existing, temporaryFile, destName);
}

// The standard output of a POSIX system passes bytes unchanged; there is no
// text mode to leave. It goes through stdio, in order with the texts printed
// on it before.
void writePiecesToStdout(const Pieces& smf) {
    for (const iovec& piece : smf) {
        if (std::fwrite(piece.iov_base, 1, piece.iov_len, stdout) != piece.iov_len) {
            int error = errno;
            discardPendingStdout();
            failOn(tovo::Status::writeFailed, texts::writeFailedOn, kStandardOutputName, error);
        }
    }
    if (std::fflush(stdout) != 0) {
        int error = errno;
        discardPendingStdout();
        failOn(tovo::Status::flushFailed, texts::flushFailedOn, kStandardOutputName, error);
    }
}

}  // namespace

void writeSmfToFile(const std::vector<uint8_t>& smf, const std::string& destName,
                    TemporaryFile temporaryFile, const FileIdentity& source) {
    writePiecesToFile(piecesOf(smf), destName, temporaryFile, source);
}

void writeSmfToFile(const SmfChunks& smf, const std::string& destName, TemporaryFile temporaryFile,
                    const FileIdentity& source) {
    writePiecesToFile(piecesOf(smf), destName, temporaryFile, source);
}

void writeSmfToStdout(const std::vector<uint8_t>& smf) {
    writePiecesToStdout(piecesOf(smf));
}

void writeSmfToStdout(const SmfChunks& smf) {
    writePiecesToStdout(piecesOf(smf));
}
