// The examples of the README and of the manual page, run as they stand: each
// code block (README: ```sh; manual page: .EX ... .EE) goes line by line
// through bash (with pipefail) in a fresh folder laid out like the checkout
// (examples/hello.zmd, docs/tovo.1) that also holds the songs the examples
// name, with the built command first on PATH. Every line must end with status
// 0, and the lines below must write the files they promise, as valid MIDI
// files, and print what they say they print. The two documents must also list
// the same exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"
#include "tovo/tovo.h"

namespace {

const std::string kSource = TOVO_SOURCE_DIR;

struct Example {
    std::string document;  // "README.md" or "docs/tovo.1"
    int block = 0;         // the code block's number in the document
    std::string line;      // the command as a user would type it
};

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line ending in a backslash goes on in the next one.
void addLine(std::vector<Example>& examples, Example example, std::string& pending) {
    if (!example.line.empty() && example.line.back() == '\\') {
        pending += example.line.substr(0, example.line.size() - 1);
        return;
    }
    example.line = pending + example.line;
    pending.clear();
    if (example.line.find_first_not_of(' ') != std::string::npos) examples.push_back(example);
}

std::vector<Example> readmeExamples() {
    std::vector<Example> examples;
    bool inBlock = false;
    int block = 0;
    std::string pending;
    for (const std::string& line : linesOf(readText(kSource + "/README.md"))) {
        if (!inBlock && line == "```sh") {
            inBlock = true;
            ++block;
        } else if (inBlock && line == "```") {
            inBlock = false;
        } else if (inBlock) {
            addLine(examples, {"README.md", block, line}, pending);
        }
    }
    return examples;
}

// The page's examples as they render: "\-" is a minus, "\e" a backslash.
std::string unescapeRoff(const std::string& line) {
    std::string text;
    for (size_t k = 0; k < line.size(); ++k) {
        if (line[k] == '\\' && k + 1 < line.size() && (line[k + 1] == '-' || line[k + 1] == 'e')) {
            text += line[k + 1] == '-' ? '-' : '\\';
            ++k;
        } else {
            text += line[k];
        }
    }
    return text;
}

std::vector<Example> manualExamples() {
    std::vector<Example> examples;
    bool inBlock = false;
    int block = 0;
    std::string pending;
    for (const std::string& line : linesOf(readText(kSource + "/docs/tovo.1"))) {
        if (line == ".EX") {
            inBlock = true;
            ++block;
        } else if (line == ".EE") {
            inBlock = false;
        } else if (inBlock) {
            addLine(examples, {"docs/tovo.1", block, unescapeRoff(line)}, pending);
        }
    }
    return examples;
}

// The command without its comment and the blanks around it.
std::string commandOf(const std::string& line) {
    std::string command = line.substr(0, line.find(" #"));
    command.erase(0, command.find_first_not_of(' '));
    command.erase(command.find_last_not_of(' ') + 1);
    return command;
}

// Examples that are not run here, and where they are run instead.
struct Excluded {
    std::string start;
    std::string reason;
};
const std::vector<Excluded> kExcluded = {
    {"tools/install-deps",
     "installs Debian packages as root; tools/fresh-debian-check runs the README's set-up "
     "commands in a fresh Debian 12"},
    {"cmake --install",
     "installs into /usr/local or the home directory; .ci/embed installs the "
     "same files under a prefix chosen at install time"},
    {"man tovo", "needs the page installed; man -l shows the same page from the checkout"},
    {"cmake --workflow --preset web", "needs emscripten; .ci/web builds the site"},
    {"python3 -m http.server", "serves until stopped; .ci/web serves the site the same way"},
};
// Programs of the extras: a line that starts with one that is missing is
// reported and left out; with the program present it runs like the others.
const std::vector<Excluded> kExtras = {
    {"man", "man-db (tools/install-deps man)"},
    {"fluidsynth", "FluidSynth (tools/install-deps synth)"},
};

// What a command promises: MIDI files it writes (checked with the strict
// reader), other files it writes, and text on its standard output.
struct Promise {
    std::string command;
    std::vector<std::string> midiFiles;
    std::vector<std::string> files;
    std::string output;
};
const std::vector<Promise> kPromises = {
    {"tovo -l3 --out-dir=midi songs/*.ZMD", {"midi/intro.MID", "midi/tune.MID"}, {}, ""},
    {"tovo -c song.zmd > song.mid", {"song.mid"}, {}, ""},
    {"tovo -c - < song.zmd > song.mid", {"song.mid"}, {}, ""},
    {"tovo -o song - < song.zmd", {"song.MID"}, {}, ""},
    {"tovo -o - song.zmd > song.mid", {"song.mid"}, {}, ""},
    {"LC_ALL=C tovo song.zmd", {"song.MID"}, {}, "Wrote song.MID."},
    {"LANG=ja_JP.UTF-8 tovo song.zmd", {"song.MID"}, {}, "song.MID を書き出しました."},
    {"LANG=C.UTF-8 tovo song.zmd", {"song.MID"}, {}, "Wrote song.MID."},
    {"tovo -i0 -o hello.mid examples/hello.zmd", {"hello.mid"}, {}, ""},
    {"fluidsynth -ni -F hello.wav /usr/share/sounds/sf2/default-GM.sf2 hello.mid",
     {},
     {"hello.wav"},
     ""},
    {"man -l docs/tovo.1", {}, {}, "EXIT STATUS"},
    {"tovo songs/tune.zmd", {"tune.MID"}, {}, ""},
    // The Japanese texts in Shift-JIS, made UTF-8 by iconv.
    {"LC_ALL=ja_JP.SJIS tovo songs/tune.zmd 2>&1 | iconv -f CP932 -t UTF-8",
     {"tune.MID"},
     {},
     "tune.MID を書き出しました."},
    {"tovo -l3 -f40 -o out/tune.mid songs/tune.zmd", {"out/tune.mid"}, {}, ""},
    {"tovo -i0 -p1-9,11-16 gs_song", {"gs_song.MID"}, {}, ""},
    {"tovo -v2 -c old.zmd > old.mid", {"old.mid"}, {}, ""},
    {"for f in *.ZMD; do tovo -e \"${f%.ZMD}.err\" \"$f\"; done",
     {"gs_song.MID"},
     {"gs_song.err"},
     ""},
};

// A folder laid out like the checkout, with the songs the examples name.
void layOutFolder(const TempDir& dir) {
    for (const char* folder : {"examples", "songs", "docs", "out"})
        std::filesystem::create_directory(dir.path() + "/" + folder);
    std::string song = readFileBytes(kSource + "/examples/hello.zmd");
    std::vector<uint8_t> bytes(song.begin(), song.end());
    std::string manual = readFileBytes(kSource + "/docs/tovo.1");
    for (const char* name : {"examples/hello.zmd", "song.zmd", "songs/tune.zmd", "songs/tune.ZMD",
                             "songs/intro.ZMD", "gs_song.ZMD", "old.zmd", "-x.zmd"})
        dir.write(name, bytes);
    dir.write("docs/tovo.1", std::vector<uint8_t>(manual.begin(), manual.end()));
}

std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

struct ShellRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The line through bash in the folder, with the built command first on PATH
// and an English UTF-8 locale, as a user's terminal would have.
ShellRun runLine(const std::string& line, const std::string& folder) {
    std::string binary = TOVO_BINARY;
    std::string bin = binary.substr(0, binary.rfind('/'));
    std::string command = "cd " + quoted(folder) + " && env -i HOME=" + quoted(folder) +
                          " PATH=" + quoted(bin + ":/usr/local/bin:/usr/bin:/bin") +
                          " LANG=en_US.UTF-8 MANPAGER=cat bash -o pipefail -c " + quoted(line) +
                          " > .example.out 2> .example.err < /dev/null";
    ShellRun run;
    int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFileBytes(folder + "/.example.out");
    run.err = readFileBytes(folder + "/.example.err");
    return run;
}

bool onPath(const std::string& program) {
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0 && (text.size() == start.size() || text[start.size()] == ' ');
}

TEST(Documentation, EveryExampleRunsAsShown) {
    std::vector<Example> examples = readmeExamples();
    std::vector<Example> manual = manualExamples();
    examples.insert(examples.end(), manual.begin(), manual.end());
    ASSERT_GE(examples.size(), 15u) << "the examples were not found";

    // Each promise stands for an example of the documents; one whose example
    // has gone, or was changed, is an error of this list.
    std::set<std::string> commands;
    for (const Example& example : examples) commands.insert(commandOf(example.line));
    for (const Promise& promise : kPromises)
        EXPECT_EQ(commands.count(promise.command), 1u)
            << "no example in the README or the manual page reads: " << promise.command;

    int ran = 0;
    std::unique_ptr<TempDir> dir;
    std::string currentBlock;
    for (const Example& example : examples) {
        std::string command = commandOf(example.line);
        std::string block = example.document + " block " + std::to_string(example.block);
        SCOPED_TRACE(block + ": " + example.line);

        std::string reason;
        for (const Excluded& excluded : kExcluded)
            if (startsWith(command, excluded.start)) reason = excluded.reason;
        for (const Excluded& extra : kExtras)
            if (startsWith(command, extra.start) && !onPath(extra.start))
                reason = "needs " + extra.reason + ", not installed here";
        if (!reason.empty()) {
            std::printf("not run: %s: %s\n  (%s)\n", block.c_str(), command.c_str(),
                        reason.c_str());
            continue;
        }

        // A block is one session: its lines run one after the other in one folder.
        if (block != currentBlock) {
            dir = std::make_unique<TempDir>();
            layOutFolder(*dir);
            currentBlock = block;
        }
        ShellRun run = runLine(example.line, dir->path());
        ++ran;
        EXPECT_EQ(run.status, 0) << "standard output:\n" << run.out << "error stream:\n" << run.err;
        for (const Promise& promise : kPromises) {
            if (promise.command != command) continue;
            for (const std::string& name : promise.midiFiles) {
                std::string bytes = readFileBytes(dir->path() + "/" + name);
                SmfFile file;
                EXPECT_EQ(readSmf(std::vector<uint8_t>(bytes.begin(), bytes.end()), file), "")
                    << name << " is no valid MIDI file (" << bytes.size() << " bytes)";
            }
            for (const std::string& name : promise.files)
                EXPECT_TRUE(fileExists(dir->path() + "/" + name)) << name << " was not written";
            EXPECT_NE(run.out.find(promise.output), std::string::npos)
                << "expected \"" << promise.output << "\" on the standard output:\n"
                << run.out;
        }
    }
    std::printf("%d examples run\n", ran);
}

std::set<int> readmeStatuses() {
    std::set<int> statuses;
    bool inTable = false;
    static const std::regex row(R"(^\| (\d+) \|)");
    for (const std::string& line : linesOf(readText(kSource + "/README.md"))) {
        if (line.rfind("## ", 0) == 0) inTable = line == "## Exit statuses";
        std::smatch match;
        if (inTable && std::regex_search(line, match, row)) statuses.insert(std::stoi(match[1]));
    }
    return statuses;
}

// The statuses of the page's EXIT STATUS section: each a tag ".TP" + ".B n".
std::set<int> manualStatuses() {
    std::set<int> statuses;
    bool inSection = false;
    std::string previous;
    static const std::regex tag(R"(^\.B (\d+)$)");
    for (const std::string& line : linesOf(readText(kSource + "/docs/tovo.1"))) {
        if (line.rfind(".SH ", 0) == 0) inSection = line == ".SH EXIT STATUS";
        std::smatch match;
        if (inSection && previous == ".TP" && std::regex_match(line, match, tag))
            statuses.insert(std::stoi(match[1]));
        previous = line;
    }
    return statuses;
}

TEST(Documentation, TheReadmeAndTheManualPageListTheSameExitStatuses) {
    std::set<int> readme = readmeStatuses();
    std::set<int> manual = manualStatuses();
    EXPECT_GE(readme.size(), 16u);
    EXPECT_EQ(readme, manual);
    // Every status from 0 to 14, and 255.
    for (int status = 0; status <= 14; ++status) EXPECT_EQ(manual.count(status), 1u) << status;
    EXPECT_EQ(manual.count(255), 1u);
}

// The statuses the public header names, as the header writes them: the
// lines "name = n," of `enum class Status`.
std::map<std::string, int> headerStatuses() {
    std::map<std::string, int> named;
    bool inEnum = false;
    static const std::regex item(R"(^\s*(\w+) = (\d+),)");
    for (const std::string& line : linesOf(readText(kSource + "/include/tovo/tovo.h"))) {
        if (line.rfind("enum class Status", 0) == 0) inEnum = true;
        if (inEnum && line.rfind("};", 0) == 0) break;
        std::smatch match;
        if (inEnum && std::regex_search(line, match, item)) named[match[1]] = std::stoi(match[2]);
    }
    return named;
}

TEST(Documentation, TheNamedStatusesAreTheReadmesTable) {
    std::map<std::string, int> header = headerStatuses();
    std::set<int> values;
    for (const auto& [name, value] : header) values.insert(value);
    EXPECT_EQ(values.size(), header.size()) << "two names for one status";
    EXPECT_EQ(values, readmeStatuses());
    // The names as a caller spells them, each the number the header gives it.
    const std::vector<std::pair<tovo::Status, std::string>> spelled = {
        {tovo::Status::ok, "ok"},
        {tovo::Status::notFound, "notFound"},
        {tovo::Status::notZmd, "notZmd"},
        {tovo::Status::notVersion3, "notVersion3"},
        {tovo::Status::unreadable, "unreadable"},
        {tovo::Status::writeFailed, "writeFailed"},
        {tovo::Status::flushFailed, "flushFailed"},
        {tovo::Status::badSwitch, "badSwitch"},
        {tovo::Status::tooManySources, "tooManySources"},
        {tovo::Status::undefinedWave, "undefinedWave"},
        {tovo::Status::outOfMemory, "outOfMemory"},
        {tovo::Status::badSetting, "badSetting"},
        {tovo::Status::bookkeepingFault, "bookkeepingFault"},
        {tovo::Status::brokenZmd, "brokenZmd"},
        {tovo::Status::doesNotEnd, "doesNotEnd"},
        {tovo::Status::invalidData, "invalidData"},
    };
    EXPECT_EQ(spelled.size(), header.size());
    for (const auto& [status, name] : spelled) {
        ASSERT_EQ(header.count(name), 1u) << name;
        EXPECT_EQ(tovo::exitCode(status), header[name]) << name;
        // A status held as a number compares with its name, either way round.
        const int number = header[name];
        EXPECT_TRUE(number == status && status == number && !(number != status)) << name;
        EXPECT_FALSE(number + 1 == status) << name;
    }
}

TEST(Documentation, TheLicenceIsThere) {
    std::string licence = readText(kSource + "/LICENSE");
    EXPECT_EQ(licence.rfind("MIT License\n", 0), 0u) << licence.substr(0, 80);
    EXPECT_NE(licence.find("Copyright (c) 2027 the tovo authors"), std::string::npos);
}

}  // namespace
