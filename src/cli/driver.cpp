#include "cli/driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "cli/console.h"
#include "cli/file_output.h"
#include "cli/info.h"
#include "cli/load.h"
#include "cli/switches.h"
#include "cli/terminal.h"
#include "convert/song/convert.h"
#include "zmd/identity.h"

namespace {

// The whole seconds the process has run: 0 unless start-up took a second.
uint32_t secondsSinceStart() {
    double milliseconds = static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
    return static_cast<uint32_t>(milliseconds * 0.001);
}

// What the long options ask for; every other argument is left, in order, for
// the switch parser.
struct LongOptions {
    std::vector<std::string> rest;  // the command name and the other arguments
    bool outDirGiven = false;
    std::string outDir;
    bool info = false;          // --info: a look inside each song instead of a conversion
    bool json = false;          // --json: that look as JSON
    bool soundFont = false;     // --soundfont: the song's FM voices as a SoundFont too
    std::string soundFontName;  // --soundfont=FILE; empty: NAME.sf2 beside the MIDI file
    bool voicesGiven = false;   // --voices FILE: a voice file for the voices the song lacks
    std::string voicesName;
};

std::string inDirectory(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// Read before the banner, so that --help and --version print their text
// alone. An argument that starts with "--" and holds more is a long option;
// "--" alone ends the switches: it and every argument after it go to the
// switch parser as they stand, which takes them all for names.
LongOptions takeLongOptions(Console& console, int argc, char** argv) {
    LongOptions options;
    options.rest.push_back(argc > 0 ? argv[0] : "tovo");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == kEndOfSwitches) {
            options.rest.insert(options.rest.end(), argv + i, argv + argc);
            break;
        }
        // -h alone is the whole help, printed as --help prints it.
        if (arg == "-h" || arg == "-H" || arg == "/h" || arg == "/H") {
            printOut(console, texts::longHelp);
            throw FatalError{tovo::Status::ok, ""};
        }
        // -help and -version with one dash as well: read as switches they
        // would be -h -e lp and -v -e rsion, a run that hides its error in
        // a new file.
        if (arg == "--help" || arg == "-help") {
            printOut(console, texts::longHelp);
            throw FatalError{tovo::Status::ok, ""};
        } else if (arg == "--version" || arg == "-version") {
            printOut(console, texts::versionText);
            throw FatalError{tovo::Status::ok, ""};
        } else if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0) {
            options.rest.push_back(arg);
        } else if (arg == "--out-dir") {
            if (i + 1 >= argc) fatalExit(tovo::Status::badSwitch, texts::outDirNoName);
            options.outDirGiven = true;
            options.outDir = argv[++i];
        } else if (arg.compare(0, 10, "--out-dir=") == 0) {
            options.outDirGiven = true;
            options.outDir = arg.substr(10);
        } else if (arg == "--soundfont") {
            options.soundFont = true;
        } else if (arg.compare(0, 12, "--soundfont=") == 0) {
            options.soundFont = true;
            options.soundFontName = arg.substr(12);
            if (options.soundFontName.empty())
                fatalExit(tovo::Status::badSwitch, texts::soundFontNoName);
        } else if (arg == "--voices") {
            if (i + 1 >= argc) fatalExit(tovo::Status::badSwitch, texts::voicesNoName);
            options.voicesGiven = true;
            options.voicesName = argv[++i];
        } else if (arg.compare(0, 9, "--voices=") == 0) {
            options.voicesGiven = true;
            options.voicesName = arg.substr(9);
        } else if (arg == "--info") {
            options.info = true;
        } else if (arg == "--json") {
            options.json = true;
        } else {
            fatalExit(tovo::Status::badSwitch, texts::unknownLongOption,
                      shownName(arg.substr(0, arg.find('='))).c_str());
        }
    }
    if (options.outDirGiven && options.outDir.empty())
        fatalExit(tovo::Status::badSwitch, texts::outDirNoName);
    if (options.json && !options.info) fatalExit(tovo::Status::badSwitch, texts::jsonWithoutInfo);
    if (options.info && options.outDirGiven)
        fatalExit(tovo::Status::badSwitch, texts::infoConflict);
    if (options.voicesGiven && options.voicesName.empty())
        fatalExit(tovo::Status::badSwitch, texts::voicesNoName);
    if (options.info && (options.soundFont || options.voicesGiven))
        fatalExit(tovo::Status::badSwitch, texts::soundFontWithInfo);
    if (options.voicesGiven && !options.soundFont)
        fatalExit(tovo::Status::badSwitch, texts::voicesWithoutSoundFont);
    // One name for the SoundFont of every song would keep only the last.
    if (options.outDirGiven && !options.soundFontName.empty())
        fatalExit(tovo::Status::badSwitch, texts::soundFontNamedWithOutDir);
    return options;
}

// A file as the system knows it, whatever its kind: its device and inode,
// where it exists.
FileIdentity identityOf(const struct stat& info) {
    return {true, info.st_dev, info.st_ino};
}

FileIdentity identityOfName(const std::string& name) {
    struct stat info {};
    return stat(name.c_str(), &info) == 0 ? identityOf(info) : FileIdentity{};
}

FileIdentity identityOfStream(int descriptor) {
    struct stat info {};
    return fstat(descriptor, &info) == 0 ? identityOf(info) : FileIdentity{};
}

bool sameIdentity(const FileIdentity& one, const FileIdentity& other) {
    return one.known && other.known && one.device == other.device && one.inode == other.inode;
}

// A terminal, /dev/null: a device takes texts and keeps nothing.
bool isCharacterDevice(const std::string& name) {
    struct stat info {};
    return stat(name.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// The name from the root, without "." and "..": two spellings of a file that
// does not exist yet compare equal.
std::string absoluteName(const std::string& name) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? name : path.lexically_normal().string();
}

// One file under two names: the same device and inode where both exist, the
// same name where neither does.
bool sameFile(const std::string& name, const FileIdentity& identity, const std::string& other) {
    FileIdentity otherIdentity = identityOfName(other);
    if (identity.known || otherIdentity.known) return sameIdentity(identity, otherIdentity);
    return absoluteName(name) == absoluteName(other);
}

// The files of the run that the -e file must never be: the sources (under
// both names a source may be opened as), the MIDI files they would give, and
// the standard input or output where they stand for a source or the MIDI file.
struct RunFiles {
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    bool readsStandardInput = false;
    bool writesStandardOutput = false;
    // --soundfont: the SoundFont beside each MIDI file, or under its own name.
    bool soundFont = false;
    std::string soundFontName;

    // A song given on the command line; directory: that of --out-dir, or empty.
    void addSong(const std::string& song, const std::string& givenDest,
                 const std::string& directory) {
        std::vector<std::string> opened{song};
        if (song == "-") {
            readsStandardInput = true;
        } else {
            sources.push_back(song);
            sources.push_back(song + kSourceExtension);
            opened.push_back(song + kSourceExtension);
        }
        if (soundFont && !soundFontName.empty()) destinations.push_back(soundFontName);
        if (writesStandardOutput) return;
        for (const std::string& name : opened) {
            std::string destination = destNameFor(name, givenDest, kDestExtension);
            if (soundFont && soundFontName.empty())
                destinations.push_back(inDirectory(directory, soundFontNameFor(destination)));
            destinations.push_back(directory.empty() ? destination
                                                     : inDirectory(directory, destination));
        }
    }
};

// A ZMD identity at offset 1, or the SMF's "MThd" at the start.
bool holdsASong(const std::string& name) {
    struct stat info {};
    if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return false;
    char start[8] = {};
    size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    return (got >= 1 + kZmdMagicSize && std::memcmp(start + 1, kZmdMagic, kZmdMagicSize) == 0) ||
           (got >= 4 && std::memcmp(start, "MThd", 4) == 0);
}

// Ends the run when the -e file would replace a file of the run or a song.
void refuseFileOfTheRun(const std::string& name, const FileIdentity& identity,
                        const RunFiles& files) {
    const std::string shown = shownName(name);
    for (const std::string& source : files.sources) {
        if (sameFile(name, identity, source))
            fatalExit(tovo::Status::badSwitch, texts::eIsTheSource, shown.c_str());
    }
    if (files.readsStandardInput && sameIdentity(identity, identityOfStream(STDIN_FILENO)))
        fatalExit(tovo::Status::badSwitch, texts::eIsTheSource, shown.c_str());
    for (const std::string& destination : files.destinations) {
        if (sameFile(name, identity, destination))
            fatalExit(tovo::Status::badSwitch, texts::eIsTheDestination, shown.c_str());
    }
    if (files.writesStandardOutput && sameIdentity(identity, identityOfStream(STDOUT_FILENO)))
        fatalExit(tovo::Status::badSwitch, texts::eIsTheDestination, shown.c_str());
    if (holdsASong(name)) fatalExit(tovo::Status::badSwitch, texts::eHoldsASong, shown.c_str());
}

// -e: the error stream goes into the file, which is created or emptied only
// here, once the whole command line has been read and found valid, and never
// when it is a file of the run or holds a song: a forgotten name after -e
// (tovo -c -e song.ZMD) must not turn the song into an error text. A device
// (a terminal, /dev/null) keeps nothing and is shared with nothing, so
// tovo -c song > /dev/null -e /dev/null silences a run.
void refuseErrorFileOfTheRun(const CommandRun& run, const RunFiles& files) {
    const std::string& name = run.switches.errorFileName;
    if (!name.empty() && !isCharacterDevice(name))
        refuseFileOfTheRun(name, identityOfName(name), files);
}

void redirectErrorsAsAsked(CommandRun& run, const RunFiles& files) {
    const std::string& name = run.switches.errorFileName;
    if (!name.empty()) {
        refuseErrorFileOfTheRun(run, files);
        if (!redirectErrorStream(run.console, name))
            fatalExit(tovo::Status::badSwitch, texts::eFailedToRedirect);
    }
    // What the error stream received while the line was read (the banner
    // and notices under -c, a warning) goes where the stream now goes.
    releaseErrors(run.console);
}

// The error stream as the user sees it: not an -e file, nor texts collected.
bool errorStreamIsTerminal(const Console& console) {
    return !console.errIsFile && console.captureErr == nullptr && console.err != nullptr &&
           isatty(fileno(console.err)) == 1;
}

// Makes the directory and every missing one above it, as mkdir -p does.
// Returns 0, or the system's error number for the first one that fails.
int makeDirectories(const std::string& directory) {
    size_t position = 0;
    while (position <= directory.size()) {
        size_t slash = directory.find('/', position);
        if (slash == std::string::npos) slash = directory.size();
        const std::string path = directory.substr(0, slash);
        position = slash + 1;
        if (path.empty() || path.back() == '/') continue;  // the root, or "//"
        if (mkdir(path.c_str(), 0777) == 0) continue;
        const int error = errno;
        struct stat info {};
        if (error != EEXIST) return error;
        if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        // A file where a folder must go: mkdir -p's reasons, too.
        return slash < directory.size() ? ENOTDIR : EEXIST;
    }
    return 0;
}

// The SoundFont never takes the MIDI file's place: under -o x.sf2 or
// --soundfont=x.MID both names are one file.
void refuseMidiFileAsSoundFont(const std::string& soundFont, const std::string& midiFile) {
    if (sameFile(soundFont, identityOfName(soundFont), midiFile))
        fatalExit(tovo::Status::badSwitch, texts::soundFontIsMidiFile,
                  shownName(soundFont).c_str());
}

// The bytes of the voice file (--voices), checked as a source is.
std::vector<uint8_t> loadVoiceFile(const std::string& name) {
    Zbuf image;
    if (int error = loadFile(name, image); error != 0)
        fatalExit(tovo::Status::notFound, texts::voicesCantOpen, shownName(name).c_str(),
                  std::strerror(error));
    image.bytes.resize(static_cast<size_t>(image.fileSize));
    return std::move(image.bytes);
}

// A MIDI file that a song of this run wrote, with the song that wrote it.
struct WrittenFile {
    std::string name;
    std::string song;
    FileIdentity identity;
};

// The song of this run that wrote the destination: by its name, or by its
// device and inode, which a file system that ignores case (x.MID, X.MID) or
// a link gives to two names. None: nullptr.
const WrittenFile* writerOf(const std::vector<WrittenFile>& written,
                            const std::string& destination) {
    const FileIdentity identity = identityOfName(destination);
    for (const WrittenFile& file : written) {
        if (file.name == destination || sameIdentity(identity, file.identity)) return &file;
    }
    return nullptr;
}

// The status of a song whose MIDI file would replace one of this run: the
// MIDI file cannot be written, as when it cannot be created.
constexpr int kDestinationTaken = tovo::exitCode(tovo::Status::notFound);

// One song of --out-dir, as a run of its own would convert it: the same
// options and seed, a fresh allocation account, its own remarks. Its failure
// is reported for it alone; the caller goes on with the next song. A song
// whose MIDI file another song of the run has written is not converted.
int convertInto(CommandRun& run, const std::string& directory, const std::string& song,
                const Options& options, std::vector<WrittenFile>& written) {
    SwitchState& state = run.switches;
    Console& console = run.console;
    state.sourceName = song;
    state.destName.clear();
    try {
        FileIdentity source;
        Zbuf image = resolveAndLoad(state, &source);
        const std::string destination = inDirectory(directory, state.destName);
        if (const WrittenFile* writer = writerOf(written, destination)) {
            printErrF(console, texts::destinationTaken, shownName(destination).c_str(),
                      shownName(writer->song).c_str(), shownName(song).c_str());
            endOpenLine(console);
            printOutF(console, texts::songNameTaken, shownName(song).c_str(),
                      shownName(destination).c_str(), shownName(writer->song).c_str(),
                      kDestinationTaken);
            return kDestinationTaken;
        }
        SmfChunks smf;
        tovo::Result result =
            convertLoaded(std::move(image), options, shownName(state.sourceName), smf);
        printOut(console, result.out);
        printErr(console, result.err);
        if (result.status != tovo::Status::ok) throw FatalError{tovo::Status{result.status}, ""};
        const std::string soundFont = inDirectory(directory, soundFontNameFor(state.destName));
        if (!result.soundFont.empty()) {
            if (sameIdentity(identityOfName(soundFont), source))
                fatalExit(tovo::Status::notFound, texts::destIsSource,
                          shownName(soundFont).c_str());
            refuseMidiFileAsSoundFont(soundFont, destination);
        }
        writeSmfToFile(smf, destination, TemporaryFile::unnamedWhereSupported, source);
        written.push_back({destination, song, identityOfName(destination)});
        endOpenLine(console);
        printOutF(console, texts::songWritten, shownName(song).c_str(),
                  shownName(destination).c_str());
        if (!result.soundFont.empty()) {
            writeSmfToFile(result.soundFont, soundFont, TemporaryFile::unnamedWhereSupported,
                           source);
            printOutF(console, texts::songWritten, shownName(song).c_str(),
                      shownName(soundFont).c_str());
        }
        return tovo::exitCode(tovo::Status::ok);
    } catch (const FatalError& failure) {
        const std::string& message = inLanguage(console, failure);
        printErr(console, message);
        // The next song's messages start a line of their own, even after a
        // message that brings no line end.
        if (!message.empty() && message.back() != '\n') printErr(console, std::string("\n"));
        endOpenLine(console);
        printOutF(console, texts::songFailed, shownName(song).c_str(), failure.status & 0xFF);
        return failure.status;
    }
}

// --out-dir: every song into the directory under its default name, the
// directory made first where it is missing; the status is that of the first
// song that failed.
int convertSeveral(CommandRun& run, const std::string& directory, const Options& options) {
    const SwitchState& state = run.switches;
    if (!state.destName.empty() || state.value('c') != -1)
        fatalExit(tovo::Status::badSwitch, texts::outDirConflict);
    if (state.sources.empty()) fatalExit(tovo::Status::badSwitch, texts::outDirNoSong);
    const std::vector<std::string> songs = state.sources;
    RunFiles files;
    files.soundFont = options.soundFont;
    for (const std::string& song : songs) files.addSong(song, "", directory);
    // The folder is made before the -e file is opened, which may lie in it
    // (--out-dir new -e new/errors.txt); a refused -e file makes no folder.
    refuseErrorFileOfTheRun(run, files);
    const int notMade = makeDirectories(directory);
    redirectErrorsAsAsked(run, files);
    if (notMade != 0)
        fatalExit(tovo::Status::notFound, texts::outDirCantMake, shownName(directory).c_str(),
                  std::strerror(notMade));
    // Someone who watches the run on a terminal sees which song is being
    // converted and, at the end, how many made it; a log or a pipe gets the
    // songs' lines alone.
    const bool progress = errorStreamIsTerminal(run.console);
    const int count = static_cast<int>(songs.size());
    std::vector<WrittenFile> written;
    int firstFailure = 0;
    int failed = 0;
    for (int index = 0; index < count; ++index) {
        const std::string& song = songs[static_cast<size_t>(index)];
        if (progress) {
            endOpenLine(run.console);
            printErrF(run.console, texts::songProgress, index + 1, count, shownName(song).c_str());
        }
        int status = convertInto(run, directory, song, options, written);
        if (status != tovo::Status::ok) ++failed;
        if (status != tovo::Status::ok && firstFailure == tovo::Status::ok) firstFailure = status;
    }
    if (progress) {
        endOpenLine(run.console);
        printErrF(run.console, texts::songsSummary, count - failed, count, failed);
    }
    return firstFailure;
}

// --info: a look inside each song, the run's status that of the first song
// that failed, as with --out-dir.
int inspectSeveral(CommandRun& run, const Options& options, bool json) {
    SwitchState& state = run.switches;
    if (!state.destName.empty() || state.value('c') != -1)
        fatalExit(tovo::Status::badSwitch, texts::infoConflict);
    if (state.sources.empty()) fatalExit(tovo::Status::notFound, texts::sourceNotSpecified);
    const std::vector<std::string> songs = state.sources;
    RunFiles files;
    for (const std::string& song : songs) files.addSong(song, "", "");
    redirectErrorsAsAsked(run, files);
    int firstFailure = 0;
    for (const std::string& song : songs) {
        int status = inspectSong(state, run.console, song, options, json);
        if (status != tovo::Status::ok && firstFailure == tovo::Status::ok) firstFailure = status;
    }
    return firstFailure;
}

}  // namespace

namespace {

template <typename Smf>
void writeSmfTo(const SwitchState& switches, const Smf& smf, const FileIdentity& source) {
    if (switches.value('c') != -1) {
        writeSmfToStdout(smf);
    } else {
        writeSmfToFile(smf, switches.destName, TemporaryFile::unnamedWhereSupported, source);
    }
}

}  // namespace

void writeSmf(const SwitchState& switches, const std::vector<uint8_t>& smf,
              const FileIdentity& source) {
    writeSmfTo(switches, smf, source);
}

void writeSmf(const SwitchState& switches, const SmfChunks& smf, const FileIdentity& source) {
    writeSmfTo(switches, smf, source);
}

int runConversion(CommandRun& run, int argc, char** argv) {
    SwitchState& switches = run.switches;
    Console& console = run.console;
    LongOptions longOptions = takeLongOptions(console, argc, argv);
    std::vector<char*> arguments;
    for (std::string& arg : longOptions.rest) arguments.push_back(arg.data());
    arguments.push_back(nullptr);
    int count = static_cast<int>(longOptions.rest.size());
    switches.severalSources = longOptions.outDirGiven || longOptions.info;
    // Without any song, --out-dir is no request for the usage text.
    if (longOptions.outDirGiven && count <= 1)
        fatalExit(tovo::Status::badSwitch, texts::outDirNoSong);

    // With --json the standard output carries the JSON alone, as it carries
    // the SMF alone under -c; --info, a report, goes without the banner.
    console.smfOnStdout =
        commandLineGivesSwitch(count, arguments.data(), 'c', switches.severalSources) ||
        longOptions.json;
    holdErrors(console);
    if (!longOptions.info) printOut(console, texts::banner);
    // --info names the songs to look at; alone it would be the usage text.
    if (longOptions.info && count == 1)
        fatalExit(tovo::Status::notFound, texts::sourceNotSpecified);
    // Taken once: with --out-dir every song gets the seed it would get alone.
    uint32_t seed = secondsSinceStart();
    parseArguments(switches, console, count, arguments.data());
    applySwitchDefaults(switches, console);
    Options options = conversionOptions(switches);
    options.randomSeed = seed;
    options.language = console.language;
    // The console puts the texts into the terminal's encoding itself; an
    // ASCII terminal needs the song's text escaped where it is collected.
    options.textEncoding =
        console.asciiTerminal ? tovo::TextEncoding::ascii : tovo::TextEncoding::cp932;
    options.soundFont = longOptions.soundFont;
    if (longOptions.voicesGiven) {
        options.voiceLibrary = loadVoiceFile(longOptions.voicesName);
        options.voiceLibraryName = longOptions.voicesName;
    }
    if (longOptions.info) return inspectSeveral(run, options, longOptions.json);
    if (longOptions.outDirGiven) return convertSeveral(run, longOptions.outDir, options);
    if (switches.sourceName.empty()) fatalExit(tovo::Status::notFound, texts::sourceNotSpecified);
    // As a compressor does: MIDI bytes on a terminal only garble it.
    if (switches.value('c') != -1 && isatty(STDOUT_FILENO) == 1)
        fatalExit(tovo::Status::badSwitch, texts::smfToTerminal);
    if (longOptions.soundFont && longOptions.soundFontName.empty() && switches.value('c') != -1)
        fatalExit(tovo::Status::badSwitch, texts::soundFontWithStdout);
    RunFiles files;
    files.writesStandardOutput = switches.value('c') != -1;
    files.soundFont = longOptions.soundFont;
    files.soundFontName = longOptions.soundFontName;
    files.addSong(switches.sourceName, switches.destName, "");
    redirectErrorsAsAsked(run, files);

    // The loaded image goes to the conversion as it is, and the SMF comes
    // back in its chunks, which are written without being joined: neither
    // the song nor the file is copied once more on the way.
    SmfChunks smf;
    FileIdentity source;
    Zbuf image = resolveAndLoad(switches, &source);
    tovo::Result result =
        convertLoaded(std::move(image), options, shownName(switches.sourceName), smf);
    printOut(console, result.out);
    printErr(console, result.err);
    if (result.status != tovo::Status::ok) return result.status;
    const std::string soundFont = longOptions.soundFontName.empty()
                                      ? soundFontNameFor(switches.destName)
                                      : longOptions.soundFontName;
    if (!result.soundFont.empty()) {
        if (sameIdentity(identityOfName(soundFont), source))
            fatalExit(tovo::Status::notFound, texts::destIsSource, shownName(soundFont).c_str());
        if (switches.value('c') == -1) refuseMidiFileAsSoundFont(soundFont, switches.destName);
        if (switches.value('c') != -1 &&
            sameIdentity(identityOfName(soundFont), identityOfStream(STDOUT_FILENO)))
            fatalExit(tovo::Status::badSwitch, texts::soundFontIsMidiFile,
                      shownName(soundFont).c_str());
    }
    writeSmf(switches, smf, source);
    if (switches.value('c') == -1) {
        endOpenLine(console);
        printOutF(console, texts::fileWritten, shownName(switches.destName).c_str());
    }
    // The MIDI file first: a SoundFont that cannot be written leaves it
    // complete, as each file is written whole or not at all.
    if (!result.soundFont.empty()) {
        writeSmfToFile(result.soundFont, soundFont, TemporaryFile::unnamedWhereSupported, source);
        endOpenLine(console);
        printOutF(console, texts::fileWritten, shownName(soundFont).c_str());
    }
    return tovo::exitCode(tovo::Status::ok);
}

Options optionsOf(CommandRun& run, const std::vector<std::string>& switches) {
    std::vector<std::string> words{"tovo"};
    words.insert(words.end(), switches.begin(), switches.end());
    words.push_back("song.zmd");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    parseArguments(run.switches, run.console, static_cast<int>(words.size()), argv.data());
    applySwitchDefaults(run.switches, run.console);
    Options options = conversionOptions(run.switches);
    options.language = run.console.language;
    return options;
}

std::vector<uint8_t> convertInMemory(const std::vector<uint8_t>& file,
                                     const std::vector<std::string>& switches,
                                     const tovo::Limits& limits, std::string& out, std::string& err,
                                     AllocationTable* memory) {
    CommandRun run;
    run.console.captureOut = &out;
    run.console.captureErr = &err;
    Options options = optionsOf(run, switches);
    options.limits = limits;
    ConversionRecord record;
    struct HandOver {
        ConversionRecord& from;
        Console& console;
        AllocationTable* memory;
        ~HandOver() {
            printOut(console, from.texts.out);
            printErr(console, from.texts.err);
            if (memory) *memory = std::move(from.memory);
        }
    } handOver{record, run.console, memory};
    return convertBytes(file, options, run.switches.sourceName, record);
}

int runMain(int argc, char** argv) {
    // A reader that goes away (a closed pipe) makes the writes fail instead
    // of ending the process without a word: the SMF on the standard output
    // then ends with the write failure and its status.
    std::signal(SIGPIPE, SIG_IGN);
    // A file that reaches the size limit (ulimit -f) makes the write fail
    // with EFBIG, reported like any failed write, instead of ending the
    // process without a word and, on the standard output, with half a file.
    std::signal(SIGXFSZ, SIG_IGN);
    CommandRun run;
    setUpTerminal(run.console);
    int status = tovo::exitCode(tovo::Status::ok);
    try {
        status = runConversion(run, argc, argv);
        releaseErrors(run.console);
    } catch (const FatalError& failure) {
        releaseErrors(run.console);
        // Every message ends its line, so that the shell's prompt never
        // stands behind one.
        const std::string& message = inLanguage(run.console, failure);
        printErr(run.console, message);
        if (!message.empty() && message.back() != '\n') printErr(run.console, std::string("\n"));
        status = failure.status;
    }
    // A title or remark printed without a line end would leave the shell's
    // prompt behind it on a terminal: on the standard output, or with -c on
    // the error stream, where those texts go then.
    if (openLineOnTerminal(run.console)) endOpenLine(run.console);
    return status;
}
