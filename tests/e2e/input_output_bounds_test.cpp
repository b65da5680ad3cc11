// Every input bounded and every output file whole: the size bound of the
// source, inputs that never end, sources that are no file, the arguments that
// look like switches but are paths, and the MIDI file as it lands on the disk
// (its name, its mode, links to it, and what a signal leaves behind).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "support/run_tool.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"
#include "zmd/zbuf.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<uint8_t> smallSong() {
    return songOfNotes(2, 8);
}

// The song with bytes after its end, which no reference reaches.
std::vector<uint8_t> paddedTo(std::vector<uint8_t> song, size_t size) {
    song.resize(size, 0);
    return song;
}

// A file of that size that takes no room on the disk: its bytes read as 0.
void makeSparse(const std::string& path, off_t size, const std::vector<uint8_t>& start = {}) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::string replaceDir(std::string text, const std::string& dir) {
    for (size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR"))
        text.replace(at, 3, dir);
    return text;
}

std::string tooLarge(const char* name) {
    return formatText(texts::sourceTooLarge.ja, name, kLargestSource >> 20);
}

struct RefusalCase {
    const char* what;
    std::function<void(const TempDir&)> prepare;  // lays out the files besides song.zmd
    std::vector<std::string> args;                // "DIR" stands for the directory's path
    std::string feeder;                           // the command that feeds the standard input
    int status;
    std::string err;  // the whole error stream ("DIR" as above)
    double withinSeconds;
};

// Each refusal ends with its status and message, in bounded time, and leaves
// the directory as it was: no MIDI file, no temporary file.
TEST(InputOutputBounds, RefusalsEndQuicklyWithTheirStatusAndLeaveNothing) {
    const auto nothing = [](const TempDir&) {};
    const std::vector<RefusalCase> cases = {
        {"a source one byte beyond the bound",
         [](const TempDir& d) { d.write("big.zmd", paddedTo(smallSong(), kLargestSource + 1u)); },
         {"big.zmd"},
         "",
         4,
         tooLarge("big.zmd"),
         10},
        {"a 200 MB file that is no ZMD file is refused by its first bytes",
         [](const TempDir& d) { makeSparse(d.path() + "/huge.zmd", 200 << 20); },
         {"huge.zmd"},
         "",
         2,
         formatText(texts::notZmdFile.ja, "huge.zmd"),
         1},
        {"a 200 MB file with a ZMD identity is refused by its size, unread",
         [](const TempDir& d) { makeSparse(d.path() + "/huge.zmd", 200 << 20, smallSong()); },
         {"huge.zmd"},
         "",
         4,
         tooLarge("huge.zmd"),
         1},
        {"endless zeros on the standard input",
         nothing,
         {"-o", "out", "-"},
         "exec cat /dev/zero",
         2,
         formatText(texts::notZmdFile.ja, "-"),
         2},
        {"endless lines of yes on the standard input",
         nothing,
         {"-o", "out", "-"},
         "exec yes",
         2,
         formatText(texts::notZmdFile.ja, "-"),
         2},
        {"a song followed by endless zeros on the standard input",
         nothing,
         {"-o", "out", "-"},
         "cat song.zmd /dev/zero",
         4,
         tooLarge("-"),
         10},
        {"a FIFO fed endlessly",
         [](const TempDir& d) { ASSERT_EQ(mkfifo((d.path() + "/song.fifo").c_str(), 0644), 0); },
         {"song.fifo"},
         "cat song.zmd /dev/zero > song.fifo",
         4,
         tooLarge("song.fifo"),
         10},
        {"a directory as source",
         [](const TempDir& d) { fs::create_directory(d.path() + "/songs"); },
         {"songs"},
         "",
         4,
         formatText(texts::sourceUnreadable.ja, "songs", "Is a directory"),
         2},
        {"an absolute path that does not exist is no switch",
         nothing,
         {"-o", "out", "DIR/no-such-song.zmd"},
         "",
         1,
         "DIR/no-such-song.zmd\tError: file not found.\n",
         2},
        {"an absolute path after the source is a second source",
         nothing,
         {"song.zmd", "DIR/Music/osb.mid"},
         "",
         8,
         texts::tooManySources.ja,
         2},
        {"a number of 2^32",
         nothing,
         {"-l4294967296", "song.zmd"},
         "",
         1,
         texts::invalidNumber.ja,
         2},
        {"a number of twenty digits",
         nothing,
         {"-x99999999999999999999", "song.zmd"},
         "",
         1,
         texts::invalidNumber.ja,
         2},
        {"an empty output name", nothing, {"-o", "", "song.zmd"}, "", 7, texts::oEmptyName.ja, 2},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("song.zmd", smallSong());
        c.prepare(dir);
        std::vector<std::string> before = namesIn(dir.path());
        std::vector<std::string> args;
        for (const std::string& arg : c.args) args.push_back(replaceDir(arg, dir.path()));
        ToolOptions options;
        options.feeder = c.feeder;
        options.timeoutSeconds = 30;
        ToolRun run = runTool(args, dir.path(), options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, replaceDir(c.err, dir.path()));
        EXPECT_LT(run.seconds, c.withinSeconds);
        EXPECT_EQ(namesIn(dir.path()), before);
        std::printf("[ figures  ] %s: status %d in %.3f s\n", c.what, run.status, run.seconds);
    }
}

// root reads files whatever their mode; a write-only control file of the
// kernel stays unreadable even for root.
std::string unreadableFile(const TempDir& dir) {
    if (geteuid() != 0) {
        std::string path = dir.write("locked.zmd", smallSong());
        chmod(path.c_str(), 0);
        return path;
    }
    const std::string control = "/proc/sys/vm/compact_memory";
    int fd = open(control.c_str(), O_RDONLY);
    if (fd >= 0) close(fd);
    return fd < 0 && errno == EACCES ? control : "";
}

TEST(InputOutputBounds, AnUnreadableSourceIsReportedWithTheSystemsReason) {
    TempDir dir;
    std::string path = unreadableFile(dir);
    if (path.empty()) GTEST_SKIP() << "running as root, and no file here is unreadable for root";
    ToolRun run = runTool({"-o", "out", path}, dir.path());
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, formatText(texts::sourceUnreadable.ja, path.c_str(), "Permission denied"));
    EXPECT_FALSE(fileExists(dir.path() + "/out.MID"));
}

// Sources that are no plain file but hold a song convert as the file does.
TEST(InputOutputBounds, SongsFromAFifoAndUpToTheBoundConvertAsTheFileDoes) {
    TempDir dir;
    std::vector<uint8_t> song = smallSong();
    dir.write("song.zmd", song);
    ToolRun reference = runTool({"-c", "song.zmd"}, dir.path());
    ASSERT_EQ(reference.status, 0) << reference.err;
    SmfFile parsed;
    ASSERT_EQ(readSmf(bytesOf(reference.out), parsed), "");

    ASSERT_EQ(mkfifo((dir.path() + "/song.fifo").c_str(), 0644), 0);
    dir.write("bound.zmd", paddedTo(song, kLargestSource));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string feeder;
    };
    for (const Case& c :
         {Case{"a FIFO", {"-c", "song.fifo"}, "cat song.zmd > song.fifo"},
          Case{"the standard input", {"-c", "-"}, "cat song.zmd"},
          Case{"a file of exactly the bound", {"-c", "bound.zmd"}, ""},
          Case{"the standard input of exactly the bound", {"-c", "-"}, "cat bound.zmd"}}) {
        SCOPED_TRACE(c.what);
        ToolOptions options;
        options.feeder = c.feeder;
        options.timeoutSeconds = 30;
        ToolRun run = runTool(c.args, dir.path(), options);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out == reference.out);
    }
}

// A name of 255 bytes, the longest a directory entry takes, is written both
// when it is new and when it replaces a file: no temporary name may need more.
TEST(InputOutputBounds, ADestinationNameOf255BytesIsWritten) {
    TempDir dir;
    dir.write("song.zmd", smallSong());
    std::string stem(251, 'n');
    std::string expected = stem + ".mid";  // -o keeps a name that ends in .mid
    ASSERT_EQ(expected.size(), 255u);
    for (const char* what : {"new", "replaced"}) {
        SCOPED_TRACE(what);
        ToolRun run = runTool({"-o", stem + ".mid", "song.zmd"}, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        SmfFile parsed;
        EXPECT_EQ(readSmf(bytesOf(readFileBytes(dir.path() + "/" + expected)), parsed), "");
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{expected, "song.zmd"}));
    }
}

// A new file gets 0666 less the umask; a replaced one keeps its bits.
TEST(InputOutputBounds, TheModeFollowsTheUmaskOrTheReplacedFile) {
    struct Case {
        int umask;
        int existingMode;  // -1: no file yet
        mode_t expected;
    };
    for (const Case& c : {Case{022, -1, 0644}, Case{077, -1, 0600}, Case{0, -1, 0666},
                          Case{027, -1, 0640}, Case{022, 0600, 0600}, Case{022, 0640, 0640},
                          Case{0, 0444, 0444}, Case{077, 0664, 0664}}) {
        SCOPED_TRACE(testing::Message()
                     << "umask " << std::oct << c.umask << ", existing " << c.existingMode);
        TempDir dir;
        dir.write("song.zmd", smallSong());
        std::string dest = dir.path() + "/song.MID";
        if (c.existingMode >= 0) {
            dir.write("song.MID", bytesOf("an older file"));
            ASSERT_EQ(chmod(dest.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        ToolOptions options;
        options.umask = c.umask;
        ToolRun run = runTool({"song.zmd"}, dir.path(), options);
        // Only root may replace a file that nobody may write; anyone else is
        // refused and the file stays as it was.
        if (c.existingMode >= 0 && (c.existingMode & 0200) == 0 && geteuid() != 0) {
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_EQ(readFileBytes(dest), "an older file");
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(modeOf(dest), c.expected);
        EXPECT_NE(readFileBytes(dest), "an older file");
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"song.MID", "song.zmd"}));
    }
}

// A link named as destination stays a link; the file it leads to is replaced
// (or created), and nothing else appears in either directory.
TEST(InputOutputBounds, ALinkAsDestinationKeepsTheLinkAndReplacesItsFile) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
        bool targetExists;
    };
    const std::vector<Case> cases = {
        {"a relative link", {{"song.MID", "real/target.MID"}}, true},
        {"an absolute link", {{"song.MID", "DIR/real/target.MID"}}, true},
        {"a chain of links", {{"song.MID", "hop.MID"}, {"hop.MID", "real/target.MID"}}, true},
        {"a link to a file not yet there", {{"song.MID", "real/target.MID"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::vector<uint8_t> song = smallSong();
        dir.write("song.zmd", song);
        fs::create_directory(dir.path() + "/real");
        std::string target = dir.path() + "/real/target.MID";
        if (c.targetExists) {
            dir.write("real/target.MID", bytesOf("an older file"));
            ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        }
        for (const auto& [name, to] : c.links)
            ASSERT_EQ(
                symlink(replaceDir(to, dir.path()).c_str(), (dir.path() + "/" + name).c_str()), 0);
        std::vector<std::string> before = namesIn(dir.path());
        ToolOptions options;
        options.umask = 022;
        ToolRun run = runTool({"song.zmd"}, dir.path(), options);
        ASSERT_EQ(run.status, 0) << run.err;
        for (const auto& [name, to] : c.links) {
            std::error_code error;
            EXPECT_TRUE(fs::is_symlink(dir.path() + "/" + name, error)) << name;
            EXPECT_EQ(fs::read_symlink(dir.path() + "/" + name, error).string(),
                      replaceDir(to, dir.path()));
        }
        ToolRun reference = runTool({"-c", "song.zmd"}, dir.path());
        EXPECT_TRUE(readFileBytes(target) == reference.out);
        EXPECT_EQ(modeOf(target), c.targetExists ? 0640u : 0644u);
        EXPECT_EQ(namesIn(dir.path()), before);
        EXPECT_EQ(namesIn(dir.path() + "/real"), std::vector<std::string>{"target.MID"});
    }
}

// Whether files without a name can be made in the directory.
bool unnamedFilesIn(const std::string& dir) {
#ifdef O_TMPFILE
    int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
#else
    (void)dir;
    return false;
#endif
}

// A signal while the song is converted or written ends the run; afterwards
// the directory holds the song and either the older MIDI file or the whole new
// one, nothing else. The file is written in the last few hundredths of a
// run (about 15 ms of 400 ms here), so the delays cluster near the end of one
// undisturbed run's length, for some signals to arrive while it is written.
// SIGKILL cannot be caught, and a complete file that replaces an older one is
// first linked under a temporary name and then renamed: a SIGKILL between
// the two calls leaves that whole file as .tovo-XXXXXX beside the older one.
// Where the directory has no unnamed files, the file is written under that
// name, so a SIGKILL leaves any beginning of it. Nothing else is allowed.
TEST(InputOutputBounds, ASignalLeavesNoTemporaryFileBehind) {
    TempDir dir;
    dir.write("song.zmd", songOfNotes(16, 40000));
    ToolRun undisturbed = runTool({"song.zmd"}, dir.path());
    ASSERT_EQ(undisturbed.status, 0) << undisturbed.err;
    std::string complete = readFileBytes(dir.path() + "/song.MID");
    ASSERT_GT(complete.size(), 2u << 20) << "the output should take a while to write";
    std::printf("[ figures  ] %zu bytes of SMF written in %.3f s\n", complete.size(),
                undisturbed.seconds);

    struct Case {
        int signalNumber;
        double fraction;  // of the undisturbed run's length
        bool older;       // an older song.MID is there to be replaced
    };
    const Case cases[] = {{SIGTERM, 0.9, true},   {SIGTERM, 0.97, false}, {SIGTERM, 1.0, true},
                          {SIGINT, 0.98, true},   {SIGKILL, 0.9, false},  {SIGKILL, 0.97, true},
                          {SIGKILL, 0.99, false}, {SIGKILL, 1.0, true}};
    const bool unnamed = unnamedFilesIn(dir.path());
    int endedBySignal = 0;
    int runs = 0;
    int killedBetweenLinkAndRename = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signalNumber << " at " << c.fraction
                                        << (c.older ? ", replacing" : ", new"));
        fs::remove(dir.path() + "/song.MID");
        if (c.older) dir.write("song.MID", bytesOf("an older file"));
        ToolOptions options;
        options.signal = c.signalNumber;
        options.signalAfterSeconds = undisturbed.seconds * c.fraction;
        ToolRun run = runTool({"song.zmd"}, dir.path(), options);
        ++runs;
        if (run.signal == c.signalNumber)
            ++endedBySignal;
        else
            EXPECT_EQ(run.status, 0) << run.err;
        std::string left = readFileBytes(dir.path() + "/song.MID");
        if (run.signal == SIGKILL) {
            for (const std::string& name : namesIn(dir.path())) {
                if (name.rfind(".tovo-", 0) != 0 || name.size() != 12) continue;
                std::string temporary = readFileBytes(dir.path() + "/" + name);
                if (unnamed) {
                    EXPECT_TRUE(c.older && left == "an older file" && temporary == complete)
                        << name << " holds " << temporary.size() << " bytes";
                    ++killedBetweenLinkAndRename;
                } else {
                    EXPECT_EQ(complete.compare(0, temporary.size(), temporary), 0) << name;
                }
                fs::remove(dir.path() + "/" + name);
            }
        }
        if (!c.older && left.empty()) {
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"song.zmd"});
        } else {
            EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"song.MID", "song.zmd"}));
            EXPECT_TRUE(left == complete || (c.older && left == "an older file"))
                << left.size() << " bytes";
        }
    }
    std::printf("[ figures  ] %d of %d runs ended by the signal, %d between link and rename%s\n",
                endedBySignal, runs, killedBetweenLinkAndRename,
                unnamed ? "" : " (no unnamed files here)");
}

}  // namespace
