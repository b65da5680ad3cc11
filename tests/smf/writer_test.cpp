// The SMF frame and its writing: MThd bytes, the closing of chunks, the
// assembly that leaves disabled tracks out, and the destinations: a file that
// appears only when complete, a device, the standard output, and failures
// that leave an existing file untouched.
#include "smf/writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/fatal.h"
#include "base/texts.h"
#include "cli/driver.h"
#include "cli/switches.h"
#include "smf/encode.h"
#include "smf/outbuf.h"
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

// A closed chunk holding one note-on of the key, then the end-of-track after delta.
TrackedBlock noteChunk(uint8_t key, int32_t endDelta) {
    TrackedBlock buf = trackedAlloc(scratchMemory(), 64, "test chunk");
    int32_t pos = openChunk(buf);
    uint8_t runningStatus = 0;
    EncoderState encoder;
    pos += Code3(encoder, buf, pos, 0, runningStatus, 0, 0x90, key, 0x64);
    closeChunk(buf, pos, endDelta);
    return buf;
}

// A small, well-formed SMF: conductor and two note tracks.
std::vector<uint8_t> sampleSmf(int notes = 1) {
    TrackedBlock mthd = trackedAlloc(scratchMemory(), 14, "test MThd");
    writeMThd(mthd, 2, 48);
    TrackedBlock track = trackedAlloc(scratchMemory(), 64, "test chunk");
    int32_t pos = openChunk(track);
    uint8_t runningStatus = 0;
    EncoderState encoder;
    for (int i = 0; i < notes; ++i)
        pos += Code3(encoder, track, pos, 1, runningStatus, 0, 0x90, static_cast<uint8_t>(i & 0x7F), 1);
    closeChunk(track, pos, 0);
    std::vector<TrackedBlock> chunks{noteChunk(0x3C, 0), track};
    return assembleSmf(mthd, chunks, std::vector<TrackInfo>(1));
}

class SmfWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tovo-writer-XXXXXX";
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

TEST_F(SmfWriter, MThdChunkBytes) {
    TrackedBlock mthd = trackedAlloc(scratchMemory(), 14, "test MThd");
    writeMThd(mthd, 3, 96 / 4);
    EXPECT_EQ(mthd.bytes,
              (std::vector<uint8_t>{0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 3, 0x00, 0x18}));
}

TEST_F(SmfWriter, ClosedChunkCountsExactlyItsEvents) {
    TrackedBlock empty = trackedAlloc(scratchMemory(), 32, "test chunk");
    int32_t end = closeChunk(empty, openChunk(empty), 300);
    EXPECT_EQ(end, 8 + 2 + 3);
    EXPECT_EQ(getU32(empty, 4), 5u);
    EXPECT_EQ(formatEvents(parseChunk(empty).events), std::vector<std::string>{"300: FF 2F 00"});

    TrackedBlock note = noteChunk(0x40, 0);
    EXPECT_EQ(formatEvents(parseChunk(note).events),
              (std::vector<std::string>{"0: 90 40 64", "0: FF 2F 00"}));
}

TEST_F(SmfWriter, AssemblyLeavesDisabledTracksOutWithoutAGap) {
    TrackedBlock mthd = trackedAlloc(scratchMemory(), 14, "test MThd");
    writeMThd(mthd, 3, 48);
    std::vector<TrackedBlock> chunks{noteChunk(0x10, 0), noteChunk(0x11, 5), noteChunk(0x12, 6),
                                     noteChunk(0x13, 7)};
    // Bytes past a chunk's end are capacity, never part of the file.
    for (TrackedBlock& chunk : chunks) chunk.bytes.back() = 0x99;
    std::vector<TrackInfo> ti(3);
    ti[1].portWord = kDisabledPortWord;
    SmfFile file = parseSmf(assembleSmf(mthd, chunks, ti));
    EXPECT_EQ(file.format, 1);
    EXPECT_EQ(file.division, 48);
    ASSERT_EQ(file.tracks.size(), 3u);
    std::vector<std::string> firstNotes;
    for (const SmfTrack& track : file.tracks) firstNotes.push_back(formatEvent(track.events[0]));
    EXPECT_EQ(firstNotes, (std::vector<std::string>{"0: 90 10 64", "0: 90 11 64", "0: 90 13 64"}));
}

TEST_F(SmfWriter, AssemblyRefusesAChunkThatWasNeverClosed) {
    TrackedBlock mthd = trackedAlloc(scratchMemory(), 14, "test MThd");
    writeMThd(mthd, 1, 48);
    TrackedBlock open = trackedAlloc(scratchMemory(), 16, "test chunk");
    openChunk(open);
    putU32(open, 4, 100);  // a length the buffer cannot hold
    std::vector<TrackedBlock> chunks{open};
    FatalError failure = failureOf([&] { assembleSmf(mthd, chunks, {}); });
    EXPECT_EQ(failure.status, 14);
    EXPECT_EQ(failure.message, formatText(texts::chunkIncomplete.ja, 0));
}

TEST_F(SmfWriter, WritesTheDestinationAndLeavesNothingElse) {
    std::vector<uint8_t> smf = sampleSmf();
    writeFile(dir_ / "song.MID", "an older file");
    switches.destName = (dir_ / "song.MID").string();
    writeSmf(switches, smf);
    EXPECT_EQ(readFile(dir_ / "song.MID"), smf);
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"song.MID"});
    EXPECT_EQ(parseSmf(readFile(dir_ / "song.MID")).tracks.size(), 2u);
}

TEST_F(SmfWriter, UnopenableDestinationNamesIt) {
    std::string dest = (dir_ / "missing" / "song.MID").string();
    switches.destName = dest;
    FatalError failure = failureOf([&] { writeSmf(switches, sampleSmf()); });
    EXPECT_EQ(failure.status, 1);
    EXPECT_EQ(failure.message, dest + "\tError: destination file can't open.");
}

TEST_F(SmfWriter, DirectoryAsDestinationIsRefused) {
    fs::create_directory(dir_ / "song.MID");
    FatalError failure =
        failureOf([&] { writeSmfToFile(sampleSmf(), (dir_ / "song.MID").string()); });
    EXPECT_EQ(failure.status, 1);
    EXPECT_TRUE(fs::is_directory(dir_ / "song.MID"));
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"song.MID"});
}

// In a child process: writes with a file-size limit of 4096 bytes and returns
// the status of the failure (100 for a wrong message, 0 for none).
int writeUnderSizeLimit(const std::vector<uint8_t>& smf, const std::string& dest) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
        writeSmfToFile(smf, dest);
    } catch (const FatalError& failure) {
        return failure.message == texts::writeFailed.ja ? failure.status : 100;
    }
    return 0;
}

// A write that stops short (here the file-size limit) ends with status 5 and
// leaves the older file as it was, with no temporary file beside it.
TEST_F(SmfWriter, ShortWriteKeepsTheExistingFile) {
    writeFile(dir_ / "song.MID", "an older file");
    std::string dest = (dir_ / "song.MID").string();
    std::vector<uint8_t> smf = sampleSmf(20000);
    ASSERT_GT(smf.size(), 40000u);
    EXPECT_EXIT(std::_Exit(writeUnderSizeLimit(smf, dest)), ::testing::ExitedWithCode(5), "");
    const std::string older = "an older file";
    EXPECT_EQ(readFile(dest), std::vector<uint8_t>(older.begin(), older.end()));
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"song.MID"});
}

TEST_F(SmfWriter, FullDeviceAsDestinationIsAShortWrite) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    FatalError failure = failureOf([&] { writeSmfToFile(sampleSmf(), "/dev/full"); });
    EXPECT_EQ(failure.status, 5);
    EXPECT_EQ(failure.message, texts::writeFailed.ja);
}

// Both ways of making the file give the same result: the link kept and its
// file replaced, the replaced file's mode kept, a new file's mode from the
// umask, a name of 255 bytes, and nothing else in the directory.
TEST_F(SmfWriter, BothKindsOfTemporaryFileGiveTheSameResult) {
    std::vector<uint8_t> smf = sampleSmf();
    const std::string longName = std::string(251, 'n') + ".MID";
    mode_t savedUmask = umask(027);
    for (TemporaryFile kind : {TemporaryFile::unnamedWhereSupported, TemporaryFile::namedOnly}) {
        SCOPED_TRACE(kind == TemporaryFile::namedOnly ? "named" : "unnamed");
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "real");
        writeFile(dir_ / "real" / "old.MID", "an older file");
        fs::permissions(dir_ / "real" / "old.MID", fs::perms::owner_read | fs::perms::group_read);
        fs::create_symlink("real/old.MID", dir_ / "link.MID");

        writeSmfToFile(smf, (dir_ / "link.MID").string(), kind);
        writeSmfToFile(smf, (dir_ / "new.MID").string(), kind);
        writeSmfToFile(smf, (dir_ / longName).string(), kind);
        writeSmfToFile(smf, (dir_ / longName).string(), kind);  // now replacing

        EXPECT_TRUE(fs::is_symlink(dir_ / "link.MID"));
        EXPECT_EQ(readFile(dir_ / "real" / "old.MID"), smf);
        EXPECT_EQ(fs::status(dir_ / "real" / "old.MID").permissions(),
                  fs::perms::owner_read | fs::perms::group_read);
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

TEST_F(SmfWriter, ALinkThatLeadsInACircleIsRefused) {
    fs::create_symlink("b.MID", dir_ / "a.MID");
    fs::create_symlink("a.MID", dir_ / "b.MID");
    for (TemporaryFile kind : {TemporaryFile::unnamedWhereSupported, TemporaryFile::namedOnly}) {
        std::string dest = (dir_ / "a.MID").string();
        FatalError failure = failureOf([&] { writeSmfToFile(sampleSmf(), dest, kind); });
        EXPECT_EQ(failure.status, 1);
        EXPECT_EQ(failure.message, dest + "\tError: destination file can't open.");
    }
}

// The named temporary file exists while the file is written; SIGTERM or
// SIGINT then must remove it. In a child process, the parent sends the signal
// as soon as the temporary name shows in the directory.
TEST_F(SmfWriter, TheNamedTemporaryFileIsRemovedWhenASignalEndsTheRun) {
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

TEST_F(SmfWriter, SwitchCSendsTheBytesToTheStandardOutput) {
    std::vector<uint8_t> smf = sampleSmf();
    switches.set('c', -2);
    switches.destName = (dir_ / "song.MID").string();
    fs::path captured = dir_ / "stdout.bin";
    withStdoutOn(captured.c_str(), [&] { writeSmf(switches, smf); });
    EXPECT_EQ(readFile(captured), smf);
    EXPECT_FALSE(fs::exists(dir_ / "song.MID"));
}

TEST_F(SmfWriter, FailuresOnTheStandardOutputAreReported) {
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
         {Case{1, 6, texts::flushFailed.ja}, Case{40000, 5, texts::writeFailed.ja}}) {
        SCOPED_TRACE(c.notes);
        std::vector<uint8_t> smf = sampleSmf(c.notes);
        FatalError failure{0, ""};
        withStdoutOn("/dev/full", [&] { failure = failureOf([&] { writeSmf(switches, smf); }); });
        EXPECT_EQ(failure.status, c.status);
        EXPECT_EQ(failure.message, c.message);
    }
}

}  // namespace

namespace {

// More chunks than one gathered write takes (IOV_MAX, 1024 on Linux), one of
// them large, and a disabled track among them; every chunk different.
std::vector<TrackedBlock> manyChunks(TrackedBlock& mthd, std::vector<TrackInfo>& ti) {
    constexpr int kChunks = 1100;
    mthd = trackedAlloc(scratchMemory(), 14, "test MThd");
    writeMThd(mthd, kChunks - 1, 48);
    std::vector<TrackedBlock> chunks;
    for (int i = 0; i < kChunks; ++i)
        chunks.push_back(noteChunk(static_cast<uint8_t>(i & 0x7F), i));
    TrackedBlock& large = chunks[500];
    int32_t pos = openChunk(large);
    uint8_t runningStatus = 0;
    EncoderState encoder;
    for (int n = 0; n < 300000; ++n)
        pos += Code3(encoder, large, pos, 1, runningStatus, 0, 0x90, static_cast<uint8_t>(n & 0x7F),
                     1);
    closeChunk(large, pos, 0);
    ti.assign(kChunks - 1, TrackInfo{});
    ti[7].portWord = kDisabledPortWord;
    return chunks;
}

SmfChunks manyChunksTaken() {
    TrackedBlock mthd;
    std::vector<TrackInfo> ti;
    std::vector<TrackedBlock> chunks = manyChunks(mthd, ti);
    return takeChunks(mthd, chunks, ti);
}

// The command writes the chunks straight from the track buffers: the file,
// through either kind of temporary file, and the standard output hold the
// bytes the library joins into one piece.
TEST_F(SmfWriter, TheGatheredWriteGivesTheJoinedBytes) {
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

// Taking the chunks checks them as joining did, and takes every chunk's
// bytes out of the conversion's account: they leave with the SMF.
TEST_F(SmfWriter, TakenChunksAreCheckedAndLeaveTheAccount) {
    TrackedBlock mthd;
    std::vector<TrackInfo> ti;
    std::vector<TrackedBlock> chunks = manyChunks(mthd, ti);
    const int64_t withMThdOnly = scratchMemory().heapBytes - [&] {
        int64_t bytes = 0;
        for (const TrackedBlock& chunk : chunks) bytes += static_cast<int64_t>(chunk.bytes.size());
        return bytes;
    }();
    SmfChunks taken = takeChunks(mthd, chunks, ti);
    EXPECT_EQ(taken.count(), 1100u);  // MThd and the tracks kept
    EXPECT_TRUE(std::all_of(chunks.begin(), chunks.end(),
                            [](const TrackedBlock& chunk) { return chunk.bytes.empty(); }));
    EXPECT_EQ(scratchMemory().heapBytes, withMThdOnly);
    const size_t fileSize = taken.size();
    EXPECT_EQ(taken.join().size(), fileSize);

    TrackedBlock unclosed = trackedAlloc(scratchMemory(), 64, "test chunk");
    putU32(unclosed, 4, 100);
    std::vector<TrackedBlock> broken = manyChunks(mthd, ti);
    broken[900] = unclosed;
    FatalError failure = failureOf([&] { takeChunks(mthd, broken, ti); });
    EXPECT_EQ(failure.status, 14);
    EXPECT_EQ(failure.message, formatText(texts::chunkIncomplete.ja, 900));
}

}  // namespace
