// The destination as the program meets it on a real file system: devices
// and FIFOs written under their own names, the source never written over, a
// file-size limit, links the kernel does not let this user follow, and files
// the user may not write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "support/run_tool.h"
#include "support/smf_reader.h"
#include "support/test_environment.h"
#include "support/zmd_builder.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The historic form of a file failure, as printed under LC_ALL=ja_JP.SJIS: the
// reason is the C library's English one there.
std::string failureText(const texts::Text& text, const std::string& name, int error) {
    return formatText(text.ja, name.c_str(), std::strerror(error));
}

// The MIDI file of the song in the directory, as -c gives it.
std::string referenceSmf(const TempDir& dir, const std::string& song) {
    ToolRun run = runTool({"-c", song}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// A character device and a FIFO named by -o are written as they are, under
// their own names: /dev/null takes the file and no /dev/null.MID appears,
// /dev/full refuses it with the write failure, a FIFO's reader gets it.
TEST(Destinations, DevicesAndFifosAreWrittenUnderTheirOwnNames) {
    TempDir dir;
    dir.write("song.zmd", songOfNotes(2, 50));
    if (fs::exists("/dev/null")) {
        const bool strayBefore = fs::exists("/dev/null.MID");
        ToolRun run = runTool({"-o", "/dev/null", "song.zmd"}, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("/dev/null "), std::string::npos) << run.out;
        if (!strayBefore) {
            EXPECT_FALSE(fs::exists("/dev/null.MID"));
        }
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
    if (fs::exists("/dev/full")) {
        ToolRun run = runTool({"-o", "/dev/full", "song.zmd"}, dir.path());
        EXPECT_EQ(run.status, 5);
        EXPECT_EQ(run.err, failureText(texts::writeFailedOn, "/dev/full", ENOSPC));
    }
    const std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    ToolRun run = runTool({"-o", fifo, "song.zmd"}, dir.path());
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(received, referenceSmf(dir, "song.zmd"));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"pipe", "song.zmd"}));
}

// A ZMD file named like its MIDI file, given as the destination directly,
// through a link, as the standard input or under --out-dir, is refused and
// left as it was.
TEST(Destinations, TheSourceIsNeverTheDestination) {
    struct Case {
        std::vector<std::string> args;
        std::string standardInput;  // below the directory; empty: none
        std::string named;          // the destination the message names
    };
    const std::vector<Case> cases = {
        {{"tune.MID"}, "", "tune.MID"},
        {{"-o", "tune.MID", "tune.MID"}, "", "tune.MID"},
        {{"-o", "link.mid", "tune.MID"}, "", "link.mid"},
        {{"-o", "tune.MID", "-"}, "tune.MID", "tune.MID"},
        {{"--out-dir", ".", "tune.MID"}, "", "./tune.MID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        TempDir dir;
        const std::vector<uint8_t> song = songOfNotes(2, 8);
        const std::string source = dir.write("tune.MID", song);
        ASSERT_EQ(symlink("tune.MID", (dir.path() + "/link.mid").c_str()), 0);
        ToolOptions options;
        if (!c.standardInput.empty())
            options.standardInputFile = dir.path() + "/" + c.standardInput;
        ToolRun run = runTool(c.args, dir.path(), options);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(formatText(texts::destIsSource.ja, c.named.c_str())),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(readFileBytes(source), std::string(song.begin(), song.end()));
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"link.mid", "tune.MID"}));
    }
}

// Runs the program through the shell under `ulimit -f blocks` in the
// directory; its output and error stream go to files there. Returns the exit
// status as the shell sees it (a signal's end as 128 + its number).
int runUnderFileSizeLimit(const std::string& dir, int blocks, const std::string& args,
                          const std::string& out) {
    const std::string command = "cd '" + dir + "' && ulimit -f " + std::to_string(blocks) +
                                " && LC_ALL=ja_JP.SJIS exec '" TOVO_BINARY "' " + args + " > " +
                                out + " 2> err.txt";
    int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A file-size limit makes the write fail with its message and status 5
// (before, SIGXFSZ ended the run with 153 and no word); the older file stays
// and no temporary file is left. On the standard output the part written
// cannot be taken back, but the failure is reported.
TEST(Destinations, AFileSizeLimitIsAWriteFailure) {
    TempDir dir;
    dir.write("song.zmd", songOfNotes(8, 4000));
    const std::string smf = referenceSmf(dir, "song.zmd");
    ASSERT_GT(smf.size(), 64u * 1024);
    const std::string older = "an older file";
    dir.write("song.MID", bytesOf(older));

    EXPECT_EQ(runUnderFileSizeLimit(dir.path(), 16, "song.zmd", "out.txt"), 5);
    EXPECT_NE(readFileBytes(dir.path() + "/err.txt")
                  .find(failureText(texts::writeFailedOn, "song.MID", EFBIG)),
              std::string::npos)
        << readFileBytes(dir.path() + "/err.txt");
    EXPECT_EQ(readFileBytes(dir.path() + "/song.MID"), older);
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"err.txt", "out.txt", "song.MID", "song.zmd"}));

    EXPECT_EQ(runUnderFileSizeLimit(dir.path(), 16, "-c song.zmd", "stdout.mid"), 5);
    EXPECT_NE(
        readFileBytes(dir.path() + "/err.txt").find(failureText(texts::writeFailedOn, "-", EFBIG)),
        std::string::npos)
        << readFileBytes(dir.path() + "/err.txt");
}

// Turns fs.protected_symlinks on for as long as it lives, where it is off
// and may be set (as root), and puts the old value back; on() tells whether
// it holds 1.
class ProtectedSymlinks {
  public:
    ProtectedSymlinks() {
        saved_ = read();
        if (saved_ == 0 && write(1)) restore_ = true;
    }
    ~ProtectedSymlinks() {
        if (restore_) write(saved_);
    }
    ProtectedSymlinks(const ProtectedSymlinks&) = delete;
    ProtectedSymlinks& operator=(const ProtectedSymlinks&) = delete;

    bool on() const { return read() == 1; }

  private:
    static constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";
    static int read() {
        std::ifstream setting(kSetting);
        int value = -1;
        return setting >> value ? value : -1;
    }
    static bool write(int value) {
        std::ofstream setting(kSetting);
        return static_cast<bool>(setting << value << std::flush);
    }

    int saved_ = -1;
    bool restore_ = false;
};

// In a sticky, world-writable folder, a link planted by another user is not
// followed when the kernel refuses it (fs.protected_symlinks = 1): the file
// it points at stays, and a dangling one makes no file. The run's own link
// there is followed as always.
TEST(Destinations, ALinkIsFollowedOnlyWhereTheKernelLetsTheUserFollowIt) {
    if (geteuid() != 0) GTEST_SKIP() << whyNotRoot();
    ProtectedSymlinks setting;
    if (!setting.on()) GTEST_SKIP() << "fs.protected_symlinks is not 1 and cannot be set here";
    TempDir dir;
    const std::string song = dir.write("song.zmd", songOfNotes(2, 8));
    const std::string mine = dir.path() + "/mine";
    const std::string shared = dir.path() + "/shared";
    fs::create_directory(mine);
    fs::create_directory(shared);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string precious = "a file of the user's own";
    dir.write("mine/precious.MID", bytesOf(precious));
    dir.write("mine/own.MID", bytesOf("an older file"));
    struct Link {
        const char* name;
        const char* target;
        uid_t owner;
    };
    for (const Link& link : {Link{"planted.MID", "../mine/precious.MID", kNobody},
                             Link{"dangling.MID", "../mine/new.MID", kNobody},
                             Link{"own.MID", "../mine/own.MID", 0}}) {
        std::string name = shared + "/" + link.name;
        ASSERT_EQ(symlink(link.target, name.c_str()), 0);
        ASSERT_EQ(lchown(name.c_str(), link.owner, link.owner), 0);
    }

    ToolRun planted = runTool({"-o", "planted.MID", song}, shared);
    EXPECT_EQ(planted.status, 1);
    EXPECT_EQ(planted.err, failureText(texts::destCantOpen, "planted.MID", EACCES));
    ToolRun dangling = runTool({"-o", "dangling.MID", song}, shared);
    EXPECT_EQ(dangling.status, 1);
    EXPECT_EQ(dangling.err, failureText(texts::destCantOpen, "dangling.MID", EACCES));
    EXPECT_EQ(readFileBytes(mine + "/precious.MID"), precious);
    EXPECT_EQ(namesIn(mine), (std::vector<std::string>{"own.MID", "precious.MID"}));

    ToolRun own = runTool({"-o", "own.MID", song}, shared);
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_TRUE(fs::is_symlink(shared + "/own.MID"));
    EXPECT_EQ(readFileBytes(mine + "/own.MID"), referenceSmf(dir, "song.zmd"));
    EXPECT_EQ(namesIn(shared),
              (std::vector<std::string>{"dangling.MID", "own.MID", "planted.MID"}));
}

// A file the user may not write is not replaced, whether the file refuses
// it (0444, another user's 0644) or its folder does; the user's own file is.
// As root the runs are made as nobody; otherwise as the user, with the cases
// that need another user's files left out.
TEST(Destinations, AFileTheUserMayNotWriteIsNotReplaced) {
    const bool root = geteuid() == 0;
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string song = dir.write("song.zmd", songOfNotes(2, 8));
    const std::string own = dir.path() + "/own";
    const std::string others = dir.path() + "/others";
    fs::create_directory(own);
    fs::create_directory(others);
    ASSERT_EQ(chmod(others.c_str(), 0755), 0);
    const std::string older = "an older file";
    for (const char* name : {"readonly.MID", "mine.MID"})
        dir.write(std::string("own/") + name, bytesOf(older));
    for (const char* name : {"theirs.MID", "open.MID"})
        dir.write(std::string("others/") + name, bytesOf(older));
    ASSERT_EQ(chmod((own + "/readonly.MID").c_str(), 0444), 0);
    ASSERT_EQ(chmod((others + "/theirs.MID").c_str(), 0644), 0);
    ASSERT_EQ(chmod((others + "/open.MID").c_str(), 0666), 0);
    ToolOptions options;
    if (root) {
        options.userId = static_cast<int>(kNobody);
        for (const char* path : {"own", "own/readonly.MID", "own/mine.MID"})
            ASSERT_EQ(chown((dir.path() + "/" + path).c_str(), kNobody, kNobody), 0);
    }

    struct Case {
        std::string dest;
        bool needsAnotherUser;
        const texts::Text* text;  // none: replaced
        int error;
    };
    const std::vector<Case> cases = {
        {own + "/readonly.MID", false, &texts::destCantOpen, EACCES},
        {others + "/theirs.MID", true, &texts::destCantOpen, EACCES},
        {others + "/open.MID", true, &texts::destCantReplace, EACCES},
        {own + "/mine.MID", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dest);
        if (c.needsAnotherUser && !root) continue;
        const std::string folder = c.dest.substr(0, c.dest.rfind('/'));
        std::vector<std::string> before = namesIn(folder);
        ToolRun run = runTool({"-o", c.dest, song}, dir.path(), options);
        if (c.text) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, failureText(*c.text, c.dest, c.error));
            EXPECT_EQ(readFileBytes(c.dest), older);
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(readFileBytes(c.dest), referenceSmf(dir, "song.zmd"));
        }
        EXPECT_EQ(namesIn(folder), before);
    }
    if (!root) std::printf("[ skipped  ] another user's files need root\n");
}

// A Japanese locale, made with localedef into the directory (LOCPATH), so
// that the test does not depend on the locales installed; false where the
// machine has no localedef or no Japanese locale source.
bool makeJapaneseLocale(const std::string& dir) {
    if (!fs::exists("/usr/share/i18n/locales/ja_JP")) return false;
    const std::string command =
        "localedef -i ja_JP -f UTF-8 '" + dir + "/ja_JP.UTF-8' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The C library's Japanese reason for the error under the locales made in
// the directory, found in a child process (the C library keeps what LOCPATH
// makes it build); empty where the locale cannot be loaded.
std::string japaneseReason(const std::string& locales, int error) {
    int ends[2];
    if (pipe(ends) != 0) return "";
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        setenv("LOCPATH", locales.c_str(), 1);
        locale_t japanese = newlocale(LC_ALL_MASK, "ja_JP.UTF-8", static_cast<locale_t>(nullptr));
        if (japanese) {
            const char* reason = strerror_l(error, japanese);
            if (write(ends[1], reason, std::strlen(reason)) < 0) _exit(1);
        }
        _exit(0);
    }
    close(ends[1]);
    std::string reason;
    char buffer[256];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        reason.append(buffer, static_cast<size_t>(got));
    close(ends[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return reason;
}

// Under a Japanese locale the system's reason is the C library's Japanese
// one, carried in the console's encoding like the rest of the message; under
// English and C it is the English one.
TEST(Destinations, TheReasonIsInTheConsolesLanguageWhereTheCLibraryHasIt) {
    TempDir dir;
    dir.write("song.zmd", songOfNotes(2, 8));
    TempDir locales;
    if (!makeJapaneseLocale(locales.path())) GTEST_SKIP() << "no localedef or ja_JP locale source";
    const std::string reason = japaneseReason(locales.path(), ENOENT);
    ASSERT_FALSE(reason.empty()) << "the locale made cannot be loaded";
    if (reason == std::strerror(ENOENT))
        GTEST_SKIP() << "the C library has no Japanese messages here";

    // The C library's newlocale keeps the list it builds from LOCPATH; that
    // leak of the C library is not the program's.
    const std::string noLeakCheck = "ASAN_OPTIONS=detect_leaks=0";
    ToolOptions options;
    options.locale = {"LOCPATH=" + locales.path(), "LANG=ja_JP.UTF-8", noLeakCheck};
    ToolRun run = runTool({"-o", "missing/song.mid", "song.zmd"}, dir.path(), options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "missing/song.mid\tError: 出力ファイルを作れません（" + reason + "）。\n");
    options.locale = {"LOCPATH=" + locales.path(), "LANG=en_US.UTF-8", noLeakCheck};
    run = runTool({"-o", "missing/song.mid", "song.zmd"}, dir.path(), options);
    EXPECT_EQ(run.err,
              formatText(texts::destCantCreate.en, "missing/song.mid", std::strerror(ENOENT)));
}

}  // namespace
