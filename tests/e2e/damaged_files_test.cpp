// Damaged and hostile ZMD files through the built command, as a user would
// meet them: every run ends promptly, and either fails with a message on the
// error stream, a status that the README lists and no file written, or
// converts what can be converted safely into a sound SMF.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "convert/commands/command_bytes.h"
#include "support/run_tool.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

// The statuses of the README's exit-status table.
std::set<int> documentedStatuses() {
    std::ifstream readme(std::string(TOVO_SOURCE_DIR) + "/README.md");
    std::set<int> statuses;
    std::string line;
    bool inTable = false;
    static const std::regex row(R"(^\| (\d+) \|)");
    while (std::getline(readme, line)) {
        if (line.rfind("## ", 0) == 0) inTable = line == "## Exit statuses";
        std::smatch match;
        if (inTable && std::regex_search(line, match, row)) statuses.insert(std::stoi(match[1]));
    }
    return statuses;
}

std::set<std::string> filesIn(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// A small sound song: one note on one track, the end command.
ZmdBuilder soundSong() {
    ZmdBuilder b;
    b.track().bytes({0x3C, 48, 40, 100}).end();
    return b;
}

std::vector<uint8_t> smfOf(const std::string& path) {
    std::string bytes = readFileBytes(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> cutTo(std::vector<uint8_t> image, size_t size) {
    image.resize(size);
    return image;
}

// The builder's layout: the header, the track table at 80, the common
// section, then the tracks. The first record's data reference is at 90.
constexpr int64_t kCommonReferenceField = 8;
constexpr int64_t kFirstDataReferenceField = 80 + 2 + 8;

std::vector<uint8_t> u32Bytes(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

struct DamagedCase {
    const char* name;
    std::function<std::vector<uint8_t>()> image;
    int status;                // expected exit status; 0: converted
    const char* errorExcerpt;  // part of the error stream's message
};

const DamagedCase kCases[] = {
    {"EmptyFile", [] { return std::vector<uint8_t>{}; }, 2, "song.zmd: ZMD"},
    {"HeaderCutShort", [] { return cutTo(soundSong().build(), 40); }, 13, "header is cut short"},
    {"CommonSectionPastTheEnd",
     [] { return soundSong().patch(kCommonReferenceField, u32Bytes(0x100000)).build(); }, 13,
     "outside the loaded image"},
    {"TrackDataPastTheEnd",
     [] { return soundSong().patch(kFirstDataReferenceField, u32Bytes(0x7FFFFFF0)).build(); }, 13,
     "outside the loaded image"},
    {"HugeTrackCount", [] { return soundSong().countWord(0x7FFF).build(); }, 13,
     "outside the loaded image"},
    {"NegativeTrackCount", [] { return soundSong().countWord(0x8000).build(); }, 13,
     "negative track count"},
    // A call (selector 0xFFFF, offset 0) into the first track's data at the
    // call itself: the track runs commands without time ever passing.
    {"TrackCallsItself",
     [] {
         ZmdBuilder b;
         b.track().bytes({kCmdCall}).u16(0xFFFF).u32(0).end();
         return b.build();
     },
     14, "runs its commands endlessly"},
    // A jump (0xD4) whose flag the command before it arms, to a target
    // far past the end of the file.
    {"JumpPastTheEnd",
     [] {
         ZmdBuilder b;
         ZmdStream& t = b.track();
         t.bytes({0x3C, 12, 10, 100}).bytes({kCmdArmFlagIfAny}).refForward("flag");
         t.bytes({kCmdJumpWhenArmed}).label("flag").bytes({0x00}).u32(0x100000).end();
         return b.build();
     },
     13, "outside the loaded image"},
    // A repeat end whose backward reference designates its own command byte:
    // the count and counter words are read from (and written into) the
    // command itself, and the track goes on inside its own reference, reads
    // a note of 0xFFFF ticks from the end command and the guard bytes, and
    // then runs out of the image.
    {"RepeatPointsAtItself",
     [] {
         ZmdBuilder b;
         b.track()
             .bytes({0x3C, 12, 10, 100})
             .label("self")
             .bytes({kCmdRepeatEnd})
             .refBackward("self")
             .end();
         return b.build();
     },
     13, "outside the loaded image"},
    // A repeat of 65535 passes around nothing: many commands in one tick,
    // but an end.
    {"EmptyRepeatOfMaximalCount",
     [] {
         ZmdBuilder b;
         ZmdStream& t = b.track();
         t.bytes({kCmdRepeatStart}).label("count").u16(0xFFFF).u16(0);
         t.bytes({kCmdRepeatEnd}).refBackward("count").bytes({0x3C, 12, 10, 100}).end();
         return b.build();
     },
     0, ""},
    // A record whose data reference is 0, and a song without a track
    // table: the track ends at once, the song is its conductor alone.
    {"TrackWithoutData",
     [] {
         ZmdBuilder b;
         b.track({.noData = true});
         b.track({.channel = 1}).bytes({0x3C, 48, 40, 100}).end();
         return b.build();
     },
     0, ""},
    {"NoTrackTable",
     [] {
         ZmdBuilder b;
         b.omitTrackTable();
         return b.build();
     },
     0, ""},
    // Thousands of disabled tracks beside one that rests for longer than
    // any song: every tick looks at every track, and that work is limited
    // as the work of the tracks that play. The message says so ("作業量",
    // the work, in the text of the work limit).
    {"ThousandsOfEndedTracks",
     [] {
         ZmdBuilder b;
         ZmdStream& t = b.track();
         for (int rest = 0; rest < 130; ++rest) t.bytes({kRestByte, 0xFF, 0xFE, 0x00});
         t.end();
         for (int disabled = 0; disabled < 2000; ++disabled) b.track({.portWord = 0x7FFF}).end();
         return b.build();
     },
     14, "\x8D\xEC\x8B\xC6\x97\xCA"},
    // Wave definition (common command 0x1C): number 0, 1 MiB of samples,
    // loop type 0, 16 unused bytes, no comment; the file ends after 4 bytes.
    {"WaveDefinitionPastTheEnd",
     [] {
         ZmdBuilder b;
         b.omitTrackTable();
         b.common().bytes({0x1C}).u16(0).u32(0x100000).bytes({0}).bytes(
             std::vector<uint8_t>(16, 0));
         b.common().bytes({0, 0x12, 0x34, 0x56, 0x78});
         return b.build();
     },
     13, "outside the loaded image"},
    // Exclusive (common command 0x34) of 4096 bytes in a file that holds 3.
    {"ExclusiveLengthPastTheEnd",
     [] {
         ZmdBuilder b;
         b.omitTrackTable();
         b.common().bytes({0x34, 0, 0}).u32(0x1000).bytes({0xF0, 0x41, 0x10, 0xF7});
         return b.build();
     },
     13, "outside the loaded image"},
    // Text (track command 0xD2, mode 0) of 4096 bytes in a file that holds 2.
    {"TextLengthPastTheEnd",
     [] {
         ZmdBuilder b;
         b.track().bytes({kCmdText, 0}).u32(0u - 0x1000u).text("ab");
         return b.build();
     },
     13, "outside the loaded image"},
    // A title (common command 0x40) whose terminating zero never comes.
    {"TitleWithoutItsEnd",
     [] {
         ZmdBuilder b;
         b.omitTrackTable();
         b.common().bytes({0x40}).text("TITLE:no end");
         return b.build();
     },
     13, "outside the loaded image"},
};

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, EndsPromptlyWithADocumentedOutcome) {
    const DamagedCase& c = GetParam();
    TempDir dir;
    dir.write("song.zmd", c.image());

    auto started = std::chrono::steady_clock::now();
    ToolRun run = runTool({"song.zmd"}, dir.path());
    auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // A guard against hangs, generous for a loaded machine; not a benchmark.
    // The sanitizers and unoptimised code make every run several times
    // slower; the bound of the optimised build is checked in hostile_songs.
#ifdef TOVO_TIMED_BUILD
    EXPECT_LT(seconds, 10.0);
#else
    EXPECT_LT(seconds, 80.0);
#endif
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status != 0) {
        EXPECT_TRUE(documentedStatuses().count(run.status)) << run.status;
        EXPECT_NE(run.err.find(c.errorExcerpt), std::string::npos) << run.err;
        EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"song.zmd"});
    } else {
        SmfFile file;
        EXPECT_EQ(readSmf(smfOf(dir.path() + "/song.MID"), file), "");
        EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"song.zmd", "song.MID"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamagedCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(DamagedFiles, ReadmeListsTheRefusalStatuses) {
    std::set<int> statuses = documentedStatuses();
    for (int status : {0, 1, 2, 13, 14, 255}) EXPECT_TRUE(statuses.count(status)) << status;
}

// Failed runs (a broken file; a destination in a missing folder) leave
// nothing behind, and a normal run after them leaves its SMF alone.
TEST(DamagedFiles, NormalRunAfterFailedOnesLeavesNoTemporaryFile) {
    TempDir dir;
    dir.write("broken.zmd", soundSong().countWord(0x7FFF).build());
    dir.write("song.zmd", soundSong().build());

    EXPECT_EQ(runTool({"-o", "song", "broken.zmd"}, dir.path()).status, 13);
    EXPECT_EQ(runTool({"-o", "missing/song", "song.zmd"}, dir.path()).status, 1);
    ToolRun run = runTool({"song.zmd"}, dir.path());

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"broken.zmd", "song.zmd", "song.MID"}));
    SmfFile file;
    EXPECT_EQ(readSmf(smfOf(dir.path() + "/song.MID"), file), "");
}

// Names longer than the driver's 512-byte name areas are held whole: a
// source and a destination deep inside folders are found and written.
TEST(DamagedFiles, NamesLongerThan512BytesAreHeldWhole) {
    TempDir dir;
    std::string relative;
    for (int level = 0; level < 6; ++level) {
        relative += std::string(100, static_cast<char>('a' + level)) + "/";
        std::filesystem::create_directory(dir.path() + "/" + relative);
    }
    ASSERT_GT(relative.size(), 512u);
    dir.write(relative + "song.zmd", soundSong().build());

    ToolRun run = runTool({"-o", relative + "out", relative + "song.zmd"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    SmfFile file;
    EXPECT_EQ(readSmf(smfOf(dir.path() + "/" + relative + "out.MID"), file), "");
}

// Runs the command with its standard output on a pipe whose reader is
// already gone and its error stream into errorFile; returns the exit status
// (-1: ended by a signal).
int statusWithClosedStandardOutput(const std::vector<std::string>& args,
                                   const std::string& directory, const std::string& errorFile) {
    int ends[2];
    if (pipe(ends) != 0) return -2;
    close(ends[0]);
    std::vector<std::string> environment = toolEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(directory.c_str()) != 0 || err < 0) _exit(126);
        dup2(ends[1], 1);
        dup2(err, 2);
        std::vector<std::string> copies = args;
        std::string binary = TOVO_BINARY;
        std::vector<char*> argv{binary.data()};
        for (std::string& word : copies) argv.push_back(word.data());
        argv.push_back(nullptr);
        execve(binary.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(ends[1]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A reader that went away makes the SMF's write or flush fail (status 5 or
// 6, with the message), instead of a silent end by a signal; without -c the
// song is still converted into its file.
TEST(DamagedFiles, ClosedStandardOutputIsAWriteFailure) {
    TempDir dir;
    dir.write("song.zmd", soundSong().build());
    TempDir errors;
    std::string errorFile = errors.path() + "/err";

    int status = statusWithClosedStandardOutput({"-c", "song.zmd"}, dir.path(), errorFile);
    EXPECT_TRUE(status == 5 || status == 6) << status;
    std::string err = readFileBytes(errorFile);
    EXPECT_NE(err.find(formatText(status == 5 ? texts::writeFailedOn.ja : texts::flushFailedOn.ja,
                                  "-", std::strerror(EPIPE))),
              std::string::npos)
        << err;

    EXPECT_EQ(statusWithClosedStandardOutput({"song.zmd"}, dir.path(), errorFile), 0);
    SmfFile file;
    EXPECT_EQ(readSmf(smfOf(dir.path() + "/song.MID"), file), "");
}

}  // namespace
