// The rooms of src/convert and their order: a file may include its own
// room's headers, a room's beside it, and the rooms below it, never one above.
// From the top: the song (the entry, the common section, the tick loop, the
// song's end, the cutting), the commands (the dispatcher, the two banks and
// the groups they call), and at the bottom the track's parts, the shortcuts
// beside them and the conversion's record at the folder's root. The bottom
// rooms include each other: the record holds every part, the parts and the
// shortcuts work on the record, and a part asks its shortcut whether it may
// take it while the shortcut reads the part's rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The room of a path below src/ ("convert/song/tick_loop.h") and its height;
// none for a path outside src/convert, and none for a folder of src/convert
// that has no place in the order yet.
struct Room {
    std::string name;
    int height;
};

std::optional<Room> roomOf(const std::string& path) {
    const std::string prefix = "convert/";
    if (path.rfind(prefix, 0) != 0) return std::nullopt;
    std::string rest = path.substr(prefix.size());
    size_t slash = rest.find('/');
    if (slash == std::string::npos) return Room{"convert", 0};
    std::string folder = rest.substr(0, slash);
    if (folder == "song") return Room{folder, 2};
    if (folder == "commands") return Room{folder, 1};
    if (folder == "track" || folder == "shortcuts") return Room{folder, 0};
    return std::nullopt;
}

struct Include {
    std::string file;  // below src/
    std::string target;
};

// The includes of the project's own headers ("...") in a source's text.
std::vector<std::string> includedPaths(const std::string& text) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> paths;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, include)) paths.push_back(match[1].str());
    }
    return paths;
}

// Every include of src/convert that points into a room above the file's own,
// or that comes from or points into a folder the order does not know, as
// "file -> target".
std::vector<std::string> faults(const std::vector<Include>& includes) {
    std::vector<std::string> found;
    for (const Include& include : includes) {
        std::optional<Room> from = roomOf(include.file);
        std::optional<Room> to = roomOf(include.target);
        bool inConvert = include.file.rfind("convert/", 0) == 0;
        bool intoConvert = include.target.rfind("convert/", 0) == 0;
        if (!inConvert) continue;
        if (!from || (intoConvert && !to) || (from && to && to->height > from->height))
            found.push_back(include.file + " -> " + include.target);
    }
    return found;
}

TEST(Rooms, TheRuleFlagsAnIncludeOfARoomAbove) {
    struct Case {
        Include include;
        bool fault;
    };
    const Case cases[] = {
        {{"convert/track/notes.cpp", "convert/commands/dispatch.h"}, true},
        {{"convert/commands/programs.cpp", "convert/song/common_section.h"}, true},
        {{"convert/shortcuts/counting_run.h", "convert/commands/levels.h"}, true},
        {{"convert/conversion.h", "convert/commands/loop_census.h"}, true},
        {{"convert/conversion.h", "convert/song/tick_loop.h"}, true},
        {{"convert/song/tick_loop.cpp", "convert/commands/dispatch.h"}, false},
        {{"convert/commands/flow.cpp", "convert/commands/dispatch.h"}, false},
        {{"convert/track/notes.cpp", "convert/shortcuts/slot_lanes.h"}, false},
        {{"convert/shortcuts/steady_steps.h", "convert/track/ctrl_lfo.h"}, false},
        {{"convert/track/work.h", "convert/conversion.h"}, false},
        {{"convert/track/notes.cpp", "smf/encode.h"}, false},
        // A folder without a place in the order is a fault until it has one.
        {{"convert/extra/thing.cpp", "convert/conversion.h"}, true},
        {{"convert/song/convert.cpp", "convert/extra/thing.h"}, true},
        {{"cli/driver.cpp", "convert/song/convert.h"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(faults({c.include}).size(), c.fault ? 1u : 0u)
            << c.include.file << " -> " << c.include.target;
}

TEST(Rooms, NoFileOfTheConversionIncludesARoomAboveItsOwn) {
    const std::filesystem::path src = std::filesystem::path(TOVO_SOURCE_DIR) / "src";
    std::vector<Include> includes;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src / "convert")) {
        if (!entry.is_regular_file()) continue;
        std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") continue;
        ++files;
        std::ifstream in(entry.path());
        ASSERT_TRUE(in.good()) << entry.path();
        std::stringstream text;
        text << in.rdbuf();
        std::string file = entry.path().lexically_relative(src).generic_string();
        if (!roomOf(file))
            ADD_FAILURE() << file << " lies in a folder without a place in the order";
        for (const std::string& target : includedPaths(text.str()))
            includes.push_back({file, target});
    }
    // The folder is there and its includes were read.
    EXPECT_GT(files, 50);
    EXPECT_GT(includes.size(), 300u);
    for (const std::string& fault : faults(includes)) ADD_FAILURE() << fault;
}

}  // namespace
