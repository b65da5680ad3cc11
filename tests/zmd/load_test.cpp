#include "cli/load.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/fatal.h"
#include "cli/console.h"
#include "cli/switches.h"
#include "support/convert.h"
#include "support/zmd_builder.h"

namespace {

// The identity of a version 3 file followed by the bytes: the loader reads
// no further than the identity of anything else.
std::vector<uint8_t> zmd(std::initializer_list<uint8_t> rest = {}) {
    std::vector<uint8_t> bytes = {0x1A, 'Z', 'm', 'u', 'S', 'i', 'C', 0x30};
    for (uint8_t byte : rest) bytes.push_back(byte);
    return bytes;
}

std::vector<uint8_t> withGuard(std::vector<uint8_t> bytes) {
    bytes.insert(bytes.end(), 4, 0xFF);
    return bytes;
}

// Points file descriptor 0 at a file for the lifetime of the object.
class StdinFrom {
  public:
    explicit StdinFrom(const std::string& file) : saved_(dup(0)) {
        int fd = open(file.c_str(), O_RDONLY);
        dup2(fd, 0);
        close(fd);
        std::clearerr(stdin);
    }
    ~StdinFrom() {
        dup2(saved_, 0);
        close(saved_);
        std::clearerr(stdin);
    }

  private:
    int saved_;
};

class ZmdLoad : public ::testing::Test {
  protected:
    TempDir dir;
    SwitchState switches;
};

}  // namespace

TEST(ZmdNaming, DestinationNames) {
    struct Case {
        const char* opened;
        const char* givenDest;
        const char* expected;
    };
    const Case cases[] = {
        {"song", "", "song.MID"},
        {"song.zmd", "", "song.MID"},
        {"music\\tune.ZMD", "", "tune.MID"},
        {"music/tune.ZMD", "", "tune.MID"},
        {"music/a.b/tune", "", "tune.MID"},  // the dot of a directory name does not count
        {"a.b\\tune.ZMD", "", "tune.MID"},
        {"./tune", "", "tune.MID"},
        {".song", "", ".song.MID"},        // a dot that opens the name is no extension
        {"A:tune.zmd", "", "A:tune.MID"},  // a drive prefix is no directory
        {"a\\\x95\x5C"
         "b.zmd",
         "",
         "\x95\x5C"
         "b.MID"},  // second byte 0x5C of a Shift-JIS character
        {"\x95\x5C"
         "b",
         "",
         "\x95\x5C"
         "b.MID"},
        {"-", "", "-.MID"},
        // "あ/" in UTF-8 (E3 81 82 2F): the slash is no second byte of 82
        {"\xE3\x81\x82/TUNE.ZMD", "", "TUNE.MID"},
        {"\xE3\x81\x82/\xE3\x81\x84/tune", "", "tune.MID"},
        {"\x95/b.zmd", "", "b.MID"},  // a lead byte just before the slash
        {"music\\tune.ZMD", "out", "out.MID"},
        {"tune.ZMD", "out.smf", "out.MID"},
        {"tune.ZMD", "dir/out.smf", "dir/out.MID"},  // a given destination keeps its directory
        {"tune.ZMD", "d.x/out", "d.x/out.MID"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(destNameFor(c.opened, c.givenDest, ".MID"), c.expected)
            << "opened " << c.opened << ", -o " << c.givenDest;
    }
}

TEST(ZmdNaming, ShiftJisLeadBytes) {
    const std::pair<int, bool> cases[] = {{0x00, false}, {0x5C, false}, {0x80, false}, {0x81, true},
                                          {0x9F, true},  {0xA0, false}, {0xDF, false}, {0xE0, true},
                                          {0xFC, true},  {0xFD, false}, {0xFF, false}};
    for (auto [byte, lead] : cases) EXPECT_EQ(isSjisLeadByte(byte), lead) << byte;
}

TEST_F(ZmdLoad, AppendsZmdWhenTheNameAloneIsNotFound) {
    const std::vector<uint8_t> file = {0x1A, 'Z', 'm', 'u', 'S', 'i', 'C', 0x30, 0x00};
    dir.write("tune.ZMD", file);
    ScopedChdir inDir(dir.path());
    switches.sourceName = "tune";

    Zbuf image = resolveAndLoad(switches);

    EXPECT_EQ(image.bytes, withGuard(file));
    EXPECT_EQ(image.fileSize, 9);
    EXPECT_EQ(switches.sourceName, "tune.ZMD");
    EXPECT_EQ(switches.destName, "tune.MID");
}

// A directory is no song: the name with ".ZMD" is tried, and without one the
// directory is reported as what it is, not as missing.
TEST_F(ZmdLoad, ADirectoryGivesWayToTheCompletedNameOrIsReportedAsADirectory) {
    std::filesystem::create_directory(dir.path() + "/tune");
    dir.write("tune.ZMD", zmd({1, 2, 3}));
    std::filesystem::create_directory(dir.path() + "/lonely");
    std::filesystem::create_directory(dir.path() + "/both");
    std::filesystem::create_directory(dir.path() + "/both.ZMD");
    ScopedChdir inDir(dir.path());

    switches.sourceName = "tune";
    EXPECT_EQ(resolveAndLoad(switches).bytes, withGuard(zmd({1, 2, 3})));
    EXPECT_EQ(switches.sourceName, "tune.ZMD");

    for (const char* name : {"lonely", "both"}) {
        switches.sourceName = name;
        FatalError failure = failureOf([&] { resolveAndLoad(switches); });
        EXPECT_EQ(failure.status, 4);
        EXPECT_EQ(failure.message,
                  shownName(name) + "\tError: can't read the source: Is a directory.\n");
    }
}

TEST_F(ZmdLoad, MissingSourceNamesTheNameAsGiven) {
    ScopedChdir inDir(dir.path());
    switches.sourceName = "nothing.zmd";
    FatalError failure = failureOf([&] { resolveAndLoad(switches); });
    EXPECT_EQ(failure.status, 1);
    // The name as typed, kept apart from the console's conversion of the text.
    EXPECT_EQ(failure.message, shownName("nothing.zmd") + "\tError: file not found.\n");
}

TEST_F(ZmdLoad, SourceInADirectoryWritesIntoTheCurrentOne) {
    std::filesystem::create_directories(dir.path() + "/music/a.b");
    dir.write("music/a.b/tune.ZMD", zmd({7}));
    dir.write("music\\tune.ZMD", zmd({8}));  // on this system the backslash is part of the name
    ScopedChdir inDir(dir.path());

    switches.sourceName = "music/a.b/tune";
    EXPECT_EQ(resolveAndLoad(switches).bytes, withGuard(zmd({7})));
    EXPECT_EQ(switches.sourceName, "music/a.b/tune.ZMD");
    EXPECT_EQ(switches.destName, "tune.MID");

    switches.sourceName = "music\\tune";
    switches.destName = "";
    EXPECT_EQ(resolveAndLoad(switches).bytes, withGuard(zmd({8})));
    EXPECT_EQ(switches.destName, "tune.MID");

    switches.sourceName = "music\\tune.ZMD";
    switches.destName = "out";
    resolveAndLoad(switches);
    EXPECT_EQ(switches.destName, "out.MID");
}

// The identity is checked on what the file delivers before anything else is
// read: a file that is empty, cut short or of another kind is refused.
TEST_F(ZmdLoad, TheIdentityIsCheckedBeforeTheRestIsRead) {
    std::string exact = dir.write("identity.zmd", zmd());
    Zbuf image;
    ASSERT_EQ(loadFile(exact, image), 0);
    EXPECT_EQ(image.bytes, withGuard(zmd()));
    EXPECT_EQ(image.fileSize, 8);

    const std::vector<uint8_t> cut = {0x1A, 'Z', 'm', 'u'};
    for (const auto& bytes : {std::vector<uint8_t>{}, cut, std::vector<uint8_t>(100, 0)}) {
        std::string path = dir.write("other.zmd", bytes);
        FatalError failure = failureOf([&] { loadFile(path, image); });
        EXPECT_EQ(failure.status, 2) << bytes.size();
    }
}

TEST_F(ZmdLoad, StandardInputWithC) {
    // Longer than the first buffer, so that it has to grow while reading.
    std::vector<uint8_t> input(40000);
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i * 7 + i / 256);
    std::vector<uint8_t> identity = zmd();
    std::copy(identity.begin(), identity.end(), input.begin());
    StdinFrom redirect(dir.write("input", input));
    switches.sourceName = "-";
    switches.set('c', -2);

    Zbuf image = resolveAndLoad(switches);

    EXPECT_EQ(image.bytes, withGuard(input));
    EXPECT_EQ(image.fileSize, 40000);
    EXPECT_EQ(switches.sourceName, "-");
    EXPECT_EQ(switches.destName, "-.MID");
}

TEST_F(ZmdLoad, StandardInputNeedsADestination) {
    StdinFrom redirect(dir.write("input", zmd({1, 2})));
    switches.sourceName = "-";
    FatalError failure = failureOf([&] { resolveAndLoad(switches); });
    EXPECT_EQ(failure.status, 11);
    EXPECT_EQ(failure.message, "Error: destination file is not specified.\n");

    switches.destName = "dir/out.smf";
    EXPECT_EQ(resolveAndLoad(switches).bytes, withGuard(zmd({1, 2})));
    EXPECT_EQ(switches.destName, "dir/out.MID");
}
