// Runs the built tovo command as a user would: arguments, a working
// directory, a standard input (a file, or the output of a command run beside
// it), a umask, a signal sent after a delay, and a time limit; returns what
// it printed, how it ended and how long it took.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct ToolRun {
    int status = -1;        // exit status as the shell sees it (0..255); -1 when ended by a signal
    int signal = 0;         // the signal that ended the run, 0 when it exited
    bool timedOut = false;  // killed for running past ToolOptions::timeoutSeconds
    double seconds = 0;     // wall-clock time from start to end
    double cpuSeconds = 0;  // user and system time of the tool
    long peakKiB = 0;       // its peak resident memory
    std::string out;        // standard output bytes
    std::string err;        // error stream bytes
};

struct ToolOptions {
    // A file as the standard input; empty: /dev/null (unless a feeder is given).
    std::string standardInputFile;
    // A shell command run in the working directory beside the tool; its
    // standard output is the tool's standard input (a command that redirects
    // its output itself, into a FIFO say, leaves the tool an empty input). It
    // is ended once the tool has ended.
    std::string feeder;
    // The umask the tool runs under; negative: the test process's own.
    int umask = -1;
    // Sent to the tool signalAfterSeconds after its start, if it still runs.
    int signal = 0;
    double signalAfterSeconds = 0;
    // The tool is killed (SIGKILL) when it runs longer; the test's own bound.
    double timeoutSeconds = 60;
    // Runs the tool as this user (and the group of the same number, with no
    // supplementary groups); negative: as the test process. Needs root.
    int userId = -1;
    // The locale variables of the tool (LANGUAGE, LC_*, LANG) are cleared and
    // these set, as "NAME=value"; none given: LC_ALL=ja_JP.SJIS, under which
    // the tool prints its historic bytes (the .ja forms of src/base/texts.h)
    // whatever the machine's locale. A test that looks at the texts of
    // another locale names it.
    std::vector<std::string> locale;
    // No locale variable at all (a fresh server, cron): locale is ignored.
    bool noLocaleVariables = false;
    // The streams that are a terminal: the chosen ones are a pseudo-terminal
    // (in raw mode, so that its bytes arrive as written), read into out or
    // err as the files are otherwise; both on one terminal: out holds what
    // the terminal showed and err stays empty.
    bool standardOutputIsTerminal = false;
    bool errorStreamIsTerminal = false;
};

// False (with the reason) where the machine gives no pseudo-terminal.
bool canOpenTerminal(std::string& why);

ToolRun runTool(const std::vector<std::string>& args, const std::string& workingDirectory,
                const std::string& standardInputFile = "");
ToolRun runTool(const std::vector<std::string>& args, const std::string& workingDirectory,
                const ToolOptions& options);

// The environment runTool gives the tool: the test process's own without its
// locale variables, and the locale given (none: LC_ALL=ja_JP.SJIS), as
// "NAME=value"; with noLocaleVariables none at all.
std::vector<std::string> toolEnvironment(const std::vector<std::string>& locale = {},
                                         bool noLocaleVariables = false);

std::string readFileBytes(const std::string& path);
// The lines of an --out-dir run that say what became of each song (English).
std::string outDirSongLines(const std::string& out);
bool fileExists(const std::string& path);
