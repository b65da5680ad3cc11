// Writing the SMF to its destination: a file that appears only when
// complete, a device, the standard output, and failures that leave an
// existing file untouched and say why.
#include "cli/file_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "cli/console.h"
#include "cli/driver.h"
#include "cli/switches.h"
#include "smf/sample_chunks.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
}

class FileOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tovo-output-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
    SwitchState switches;
};

TEST_F(FileOutput, WritesTheDestinationAndLeavesNothingElse) {
    std::vector<uint8_t> smf = sampleSmf();
    writeFile(dir_ / "song.MID", "an older file");
    switches.destName = (dir_ / "song.MID").string();
    writeSmf(switches, smf);
    EXPECT_EQ(readFile(dir_ / "song.MID"), smf);
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"song.MID"});
    EXPECT_EQ(parseSmf(readFile(dir_ / "song.MID")).tracks.size(), 2u);
}

// The English form of a file failure: the text of its cause, the name (kept
// apart from the console's conversion) and the C library's reason for the error.
std::string englishFailure(const texts::Text& text, const std::string& name, int error) {
    return formatText(text.en, shownName(name).c_str(), std::strerror(error));
}

constexpr TemporaryFile kBothKinds[] = {TemporaryFile::unnamedWhereSupported,
                                        TemporaryFile::namedOnly};

const char* kindName(TemporaryFile kind) {
    return kind == TemporaryFile::namedOnly ? "named" : "unnamed";
}

// Each cause has its own text with the system's reason, every message ends
// its line, and nothing is left in the directory.
TEST_F(FileOutput, EachDestinationFailureSaysItsCauseAndTheSystemsReason) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> prepare;
        std::string dest;  // below the directory
        const texts::Text& text;
        int error;
    };
    const std::vector<Case> cases = {
        {"a missing folder", [](const fs::path&) {}, "missing/song.MID", texts::destCantCreate,
         ENOENT},
        {"a directory", [](const fs::path& dir) { fs::create_directory(dir / "song.MID"); },
         "song.MID", texts::destCantOpen, EISDIR},
        {"a file as folder", [](const fs::path& dir) { writeFile(dir / "plain", "x"); },
         "plain/song.MID", texts::destCantOpen, ENOTDIR},
        {"a name too long", [](const fs::path&) {}, std::string(300, 'n') + ".MID",
         texts::destCantOpen, ENAMETOOLONG},
        {"links in a circle",
         [](const fs::path& dir) {
             fs::create_symlink("b.MID", dir / "a.MID");
             fs::create_symlink("a.MID", dir / "b.MID");
         },
         "a.MID", texts::destCantOpen, ELOOP},
    };
    for (TemporaryFile kind : kBothKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + kindName(kind));
            fs::remove_all(dir_);
            fs::create_directory(dir_);
            c.prepare(dir_);
            std::vector<std::string> before = namesIn(dir_);
            std::string dest = (dir_ / c.dest).string();
            FatalError failure = failureOf([&] { writeSmfToFile(sampleSmf(), dest, kind); });
            EXPECT_EQ(failure.status, 1);
            EXPECT_EQ(failure.english, englishFailure(c.text, dest, c.error));
            ASSERT_FALSE(failure.message.empty());
            EXPECT_EQ(failure.message.back(), '\n');
            EXPECT_EQ(namesIn(dir_), before);
        }
    }
    switches.destName = (dir_ / "missing" / "song.MID").string();
    FatalError failure = failureOf([&] { writeSmf(switches, sampleSmf()); });
    EXPECT_EQ(failure.english, englishFailure(texts::destCantCreate, switches.destName, ENOENT));
}

// In a child process, whose SIGXFSZ the program's main would ignore: writes
// with a file-size limit of 4096 bytes and returns the status of the failure
// (100 for a wrong message, 0 for none).
int writeUnderSizeLimit(const std::vector<uint8_t>& smf, const std::string& dest,
                        TemporaryFile kind) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
        writeSmfToFile(smf, dest, kind);
    } catch (const FatalError& failure) {
        return failure.english == englishFailure(texts::writeFailedOn, dest, EFBIG) ? failure.status
                                                                                    : 100;
    }
    return 0;
}

// A write that stops short (here the file-size limit) ends with status 5 and
// its reason, and leaves the older file as it was, with no temporary file
// beside it, whichever kind of temporary file was written.
TEST_F(FileOutput, ShortWriteKeepsTheExistingFile) {
    std::vector<uint8_t> smf = sampleSmf(20000);
    ASSERT_GT(smf.size(), 40000u);
    for (TemporaryFile kind : kBothKinds) {
        SCOPED_TRACE(kindName(kind));
        writeFile(dir_ / "song.MID", "an older file");
        std::string dest = (dir_ / "song.MID").string();
        EXPECT_EXIT(std::_Exit(writeUnderSizeLimit(smf, dest, kind)), ::testing::ExitedWithCode(5),
                    "");
        const std::string older = "an older file";
        EXPECT_EQ(readFile(dest), std::vector<uint8_t>(older.begin(), older.end()));
        EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"song.MID"});
    }
}

TEST_F(FileOutput, FullDeviceAsDestinationIsAShortWrite) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    FatalError failure = failureOf([&] { writeSmfToFile(sampleSmf(), "/dev/full"); });
    EXPECT_EQ(failure.status, 5);
    EXPECT_EQ(failure.english, englishFailure(texts::writeFailedOn, "/dev/full", ENOSPC));
}

// A FIFO and a listening socket are written as they are: the reader gets the
// bytes, and the name still names the FIFO or the socket afterwards.
TEST_F(FileOutput, AFifoAndASocketAreWrittenDirectly) {
    std::vector<uint8_t> smf = sampleSmf(100);
    std::string fifo = (dir_ / "pipe.MID").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<uint8_t> read;
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        read.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    writeSmfToFile(smf, fifo);
    reader.join();
    EXPECT_EQ(read, smf);
    EXPECT_TRUE(fs::is_fifo(fifo));

    std::string socketName = (dir_ / "socket.MID").string();
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketName.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketName.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    // A small file fits the socket's buffer, so the write ends before it is read.
    writeSmfToFile(smf, socketName);
    int connection = accept(listener, nullptr, nullptr);
    ASSERT_GE(connection, 0);
    std::vector<uint8_t> received;
    uint8_t buffer[4096];
    for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;)
        received.insert(received.end(), buffer, buffer + got);
    close(connection);
    close(listener);
    EXPECT_EQ(received, smf);
    EXPECT_TRUE(fs::is_socket(socketName));
}

// The source's own file is never replaced, whether named directly or
// through a link, and a file of another identity is.
TEST_F(FileOutput, TheSourceIsNeverTheDestination) {
    writeFile(dir_ / "tune.MID", "the source");
    fs::create_symlink("tune.MID", dir_ / "link.MID");
    struct stat info {};
    ASSERT_EQ(stat((dir_ / "tune.MID").c_str(), &info), 0);
    const FileIdentity source{true, info.st_dev, info.st_ino};
    for (TemporaryFile kind : kBothKinds) {
        for (const char* name : {"tune.MID", "link.MID"}) {
            SCOPED_TRACE(std::string(name) + ", " + kindName(kind));
            std::string dest = (dir_ / name).string();
            FatalError failure =
                failureOf([&] { writeSmfToFile(sampleSmf(), dest, kind, source); });
            EXPECT_EQ(failure.status, 1);
            EXPECT_EQ(failure.english, formatText(texts::destIsSource.en, shownName(dest).c_str()));
            EXPECT_EQ(failure.message, formatText(texts::destIsSource.ja, shownName(dest).c_str()));
            const std::string text = "the source";
            EXPECT_EQ(readFile(dir_ / "tune.MID"), std::vector<uint8_t>(text.begin(), text.end()));
        }
    }
    writeFile(dir_ / "other.MID", "another file");
    writeSmfToFile(sampleSmf(), (dir_ / "other.MID").string(), TemporaryFile::namedOnly, source);
    EXPECT_EQ(readFile(dir_ / "other.MID"), sampleSmf());
}

// A replaced file keeps its permission bits but never a set-user-ID,
// set-group-ID or sticky bit, and keeps its owner and group where the
// process may set them (as root); a hard link to it keeps the old contents.
TEST_F(FileOutput, AReplacedFileKeepsItsBitsAndOwnerButNoSetIdBits) {
    const bool root = geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    struct Case {
        mode_t before;
        mode_t after;
    };
    for (TemporaryFile kind : kBothKinds) {
        for (const Case& c : {Case{06777, 0777}, Case{04755, 0755}, Case{01640, 0640},
                              Case{0600, 0600}, Case{02750, 0750}}) {
            SCOPED_TRACE(testing::Message() << kindName(kind) << ", " << std::oct << c.before);
            std::string dest = (dir_ / "song.MID").string();
            writeFile(dest, "an older file");
            if (root) {
                ASSERT_EQ(chown(dest.c_str(), kNobody, kNobody), 0);
            }
            ASSERT_EQ(chmod(dest.c_str(), c.before), 0);
            ASSERT_EQ(link(dest.c_str(), (dir_ / "hard.MID").c_str()), 0);
            writeSmfToFile(sampleSmf(), dest, kind);
            struct stat info {};
            ASSERT_EQ(stat(dest.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, c.after);
            if (root) {
                EXPECT_EQ(info.st_uid, kNobody);
                EXPECT_EQ(info.st_gid, kNobody);
            } else {
                EXPECT_EQ(info.st_uid, geteuid());
            }
            EXPECT_EQ(readFile(dest), sampleSmf());
            const std::string older = "an older file";
            EXPECT_EQ(readFile(dir_ / "hard.MID"),
                      std::vector<uint8_t>(older.begin(), older.end()));
            fs::remove(dir_ / "hard.MID");
            std::vector<std::string> names = namesIn(dir_);
            EXPECT_EQ(names, std::vector<std::string>{"song.MID"});
        }
    }
    if (!root)
        std::printf("[ skipped  ] the owner is kept only where the process may set it: not root\n");
}

// Both ways of making the file give the same result: the link kept and its
// file replaced, the replaced file's mode kept, a new file's mode from the
// umask, a name of 255 bytes, and nothing else in the directory.
TEST_F(FileOutput, BothKindsOfTemporaryFileGiveTheSameResult) {
    std::vector<uint8_t> smf = sampleSmf();
    const std::string longName = std::string(251, 'n') + ".MID";
    mode_t savedUmask = umask(027);
    for (TemporaryFile kind : {TemporaryFile::unnamedWhereSupported, TemporaryFile::namedOnly}) {
        SCOPED_TRACE(kind == TemporaryFile::namedOnly ? "named" : "unnamed");
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "real");
        writeFile(dir_ / "real" / "old.MID", "an older file");
        // Bits other than the 0640 a new file gets under umask 027, and that a
        // user other than root may write through.
        fs::permissions(dir_ / "real" / "old.MID",
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
        fs::create_symlink("real/old.MID", dir_ / "link.MID");

        writeSmfToFile(smf, (dir_ / "link.MID").string(), kind);
        writeSmfToFile(smf, (dir_ / "new.MID").string(), kind);
        writeSmfToFile(smf, (dir_ / longName).string(), kind);
        writeSmfToFile(smf, (dir_ / longName).string(), kind);  // now replacing

        EXPECT_TRUE(fs::is_symlink(dir_ / "link.MID"));
        EXPECT_EQ(readFile(dir_ / "real" / "old.MID"), smf);
        EXPECT_EQ(fs::status(dir_ / "real" / "old.MID").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
        EXPECT_EQ(fs::status(dir_ / "new.MID").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(readFile(dir_ / longName), smf);
        std::vector<std::string> names = namesIn(dir_);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"link.MID", "new.MID", longName, "real"}));
        EXPECT_EQ(namesIn(dir_ / "real"), std::vector<std::string>{"old.MID"});
    }
    umask(savedUmask);
}

// The named temporary file exists while the file is written; SIGTERM or
// SIGINT then must remove it. In a child process, the parent sends the signal
// as soon as the temporary name shows in the directory.
TEST_F(FileOutput, TheNamedTemporaryFileIsRemovedWhenASignalEndsTheRun) {
    std::vector<uint8_t> smf = sampleSmf(1 << 21);
    ASSERT_GT(smf.size(), 4u << 20);
    int interrupted = 0;
    for (int signalNumber : {SIGTERM, SIGINT, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        std::string dest = (dir_ / "song.MID").string();
        writeFile(dest, "an older file");
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                writeSmfToFile(smf, dest, TemporaryFile::namedOnly);
            } catch (...) {
                std::_Exit(3);
            }
            std::_Exit(0);
        }
        bool sent = false;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (!sent) {
                for (const std::string& name : namesIn(dir_)) {
                    if (name.rfind(".tovo-", 0) == 0) {
                        kill(child, signalNumber);
                        sent = true;
                    }
                }
            }
        }
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signalNumber);
            ++interrupted;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"song.MID"});
        std::vector<uint8_t> left = readFile(dest);
        const std::string older = "an older file";
        EXPECT_TRUE(left == smf || left == std::vector<uint8_t>(older.begin(), older.end()));
    }
    // The signal is sent while the temporary file is seen, so it arrives
    // during the write unless the write has ended first.
    std::printf("[ figures  ] %d of 4 writes ended by the signal\n", interrupted);
}

// Puts the standard output back on its own descriptor, buffered as the C
// library buffers a terminal or a file.
void restoreStdout(int saved) {
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::setvbuf(stdout, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
}

// Runs the action with the standard output sent to the file (or device),
// fully buffered with room for a small SMF, so that a small file reaches the
// device only when flushed.
void withStdoutOn(const char* target, const std::function<void()>& action) {
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int fd = open(target, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    static char buffer[8192];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    try {
        action();
    } catch (...) {
        restoreStdout(saved);
        throw;
    }
    restoreStdout(saved);
}

TEST_F(FileOutput, SwitchCSendsTheBytesToTheStandardOutput) {
    std::vector<uint8_t> smf = sampleSmf();
    switches.set('c', -2);
    switches.destName = (dir_ / "song.MID").string();
    fs::path captured = dir_ / "stdout.bin";
    withStdoutOn(captured.c_str(), [&] { writeSmf(switches, smf); });
    EXPECT_EQ(readFile(captured), smf);
    EXPECT_FALSE(fs::exists(dir_ / "song.MID"));
}

TEST_F(FileOutput, FailuresOnTheStandardOutputAreReported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    switches.set('c', -2);
    struct Case {
        int notes;
        int32_t status;
        const char* message;
    };
    // A small file waits in the stream's buffer and fails at the flush; a
    // large one fails while it is written.
    for (const Case& c :
         {Case{1, 6, texts::flushFailedOn.en}, Case{40000, 5, texts::writeFailedOn.en}}) {
        SCOPED_TRACE(c.notes);
        std::vector<uint8_t> smf = sampleSmf(c.notes);
        FatalError failure{tovo::Status::ok, ""};
        withStdoutOn("/dev/full", [&] { failure = failureOf([&] { writeSmf(switches, smf); }); });
        EXPECT_EQ(failure.status, c.status);
        EXPECT_EQ(failure.english,
                  formatText(c.message, shownName("-").c_str(), std::strerror(ENOSPC)));
    }
}

// The command writes the chunks straight from the track buffers: the file,
// through either kind of temporary file, and the standard output hold the
// bytes the library joins into one piece.
TEST_F(FileOutput, TheGatheredWriteGivesTheJoinedBytes) {
    const std::vector<uint8_t> joined = manyChunksTaken().join();
    ASSERT_GT(joined.size(), 900000u);
    ASSERT_EQ(parseSmf(joined).tracks.size(), 1099u);

    const SmfChunks chunks = manyChunksTaken();
    EXPECT_EQ(chunks.size(), joined.size());
    for (TemporaryFile kind : {TemporaryFile::unnamedWhereSupported, TemporaryFile::namedOnly}) {
        fs::path dest = dir_ / "song.MID";
        writeFile(dest, "an older file");
        writeSmfToFile(chunks, dest.string(), kind);
        EXPECT_EQ(readFile(dest), joined);
        EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"song.MID"});
    }
    switches.set('c', -2);
    fs::path captured = dir_ / "stdout.bin";
    withStdoutOn(captured.c_str(), [&] { writeSmf(switches, chunks); });
    EXPECT_EQ(readFile(captured), joined);
}

}  // namespace
