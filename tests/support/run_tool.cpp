/*
 * Starts the built command in a child process, collects its output and error streams through
 * temporary files or a pseudo-terminal, and measures its time and memory. The environment, the
 * copied binary, the feeder's pipe and the terminal are made in the parent before the fork; the
 * child then sets up its directory, descriptors and user and executes the command. The parent
 * polls until the child has ended, applying the signal and the time limit on the way, and ends the
 * feeder before it reads the results. The copied binary is shared by the runs of one process.
 */
#include "support/run_tool.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#ifndef TOVO_BINARY
#error "TOVO_BINARY names the built command"
#endif

namespace {

// mkstemp replaces the X letters in place and creates the file. It has to exist already, because
// the child opens it without O_CREAT.
std::string temporaryPath(const char* stem) {
    std::string pattern = std::string("/tmp/tovo-run-") + stem + "-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    return pattern;
}

// Starts the feeder in a process group of its own, so that it ends together
// with whatever it started (sh and cat, say). Returns its id, or -1.
pid_t startFeeder(const std::string& command, const std::string& workingDirectory, int& readEnd) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    pid_t feeder = fork();
    // The child leaves through _exit on failure, since exit would run the destructors of the test
    // process's static objects, sharedCopy among them, and flush its stdio buffers a second time.
    if (feeder == 0) {
        setpgid(0, 0);
        int none = open("/dev/null", O_RDONLY);
        if (chdir(workingDirectory.c_str()) != 0 || none < 0) _exit(126);
        dup2(none, 0);
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // While any process holds the write end, the tool never sees the end of its input, so the
    // parent drops its copy before the tool is forked.
    close(ends[1]);
    if (feeder < 0) {
        close(ends[0]);
        return -1;
    }
    setpgid(feeder, feeder);  // also here, so that it holds before the kill below
    readEnd = ends[0];
    return feeder;
}

// The negative id addresses the whole process group. The guard matters: for a feeder of -1 the
// call would become a kill of process 1. waitpid then reaps the shell so that no zombie stays
// behind.
void endFeeder(pid_t feeder) {
    if (feeder <= 0) return;
    kill(-feeder, SIGKILL);
    int ignored = 0;
    waitpid(feeder, &ignored, 0);
}

// The command as another user runs it. The build may lie below a folder that
// only its owner may enter (a checkout in root's home on a fresh system), so
// that user runs a copy in a folder anyone may enter, made once per process
// and removed at its end.
class SharedCopy {
  public:
    // Must be called in the parent, so that the copy is remembered for later runs. path_ is set
    // last: after a failed attempt it is still empty, which tells the caller that there is no
    // copy.
    const std::string& path() {
        if (path_.empty()) {
            std::string folder = "/tmp/tovo-run-bin-XXXXXX";
            // mkdtemp makes a folder that only its owner may enter, hence the chmod.
            if (mkdtemp(folder.data()) == nullptr || chmod(folder.c_str(), 0755) != 0) return path_;
            std::string copy = folder + "/tovo";
            std::ifstream in(TOVO_BINARY, std::ios::binary);
            std::ofstream out(copy, std::ios::binary);
            out << in.rdbuf();
            // Closing before the check flushes the buffer, so that a write that fails late, on a
            // full disk say, is noticed too.
            out.close();
            if (!in || !out || chmod(copy.c_str(), 0755) != 0) return path_;
            folder_ = folder;
            path_ = copy;
        }
        return path_;
    }
    // The file goes first, as rmdir removes only an empty folder.
    ~SharedCopy() {
        if (!path_.empty()) unlink(path_.c_str());
        if (!folder_.empty()) rmdir(folder_.c_str());
    }

  private:
    std::string folder_;
    std::string path_;
};

SharedCopy sharedCopy;

// Compares the part before the equals sign: LC_ALL=C gives LC_ALL, which matches by its prefix,
// while LANG and LANGUAGE must match whole.
bool isLocaleVariable(const char* assignment) {
    const std::string text = assignment;
    const std::string name = text.substr(0, text.find('='));
    return name == "LANGUAGE" || name == "LANG" || name.rfind("LC_", 0) == 0;
}

// A pseudo-terminal whose side for the tool passes bytes unchanged.
struct Terminal {
    int master = -1;
    int slave = -1;

    bool open() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
        struct termios mode {};
        if (tcgetattr(slave, &mode) == 0) {
            // Raw mode turns off output processing, which would otherwise turn each newline into a
            // carriage return and a newline.
            cfmakeraw(&mode);
            tcsetattr(slave, TCSANOW, &mode);
        }
        return true;
    }
    // Everything the tool has written so far; false once its side is closed.
    bool drain(std::string& into) const {
        char buffer[4096];
        for (;;) {
            struct pollfd ready {
                master, POLLIN, 0
            };
            // A timeout of 0 makes this a mere look, so the caller's polling loop is not held up
            // when nothing is waiting.
            if (poll(&ready, 1, 0) <= 0) return true;
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) {
                into.append(buffer, static_cast<size_t>(got));
                continue;
            }
            // On Linux, reading the master fails with EIO once the last descriptor of the other
            // side is closed; that gives false. An interrupted read gives true, so that the caller
            // tries again.
            return got < 0 && errno == EINTR;
        }
    }
    // runTool closes the slave early and sets it to -1, which keeps it from being closed twice
    // here.
    ~Terminal() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
};

}  // namespace

bool canOpenTerminal(std::string& why) {
    Terminal terminal;
    if (terminal.open()) return true;
    why = std::string("no pseudo-terminal here: ") + std::strerror(errno);
    return false;
}

// The test process's environment without its locale, and the locale asked for.
std::vector<std::string> toolEnvironment(const std::vector<std::string>& locale,
                                         bool noLocaleVariables) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!isLocaleVariable(*entry)) result.push_back(*entry);
    }
    // This comes before the locale is looked at, so noLocaleVariables wins over a locale that is
    // also given.
    if (noLocaleVariables) return result;
    if (locale.empty()) {
        result.push_back("LC_ALL=ja_JP.SJIS");
    } else {
        result.insert(result.end(), locale.begin(), locale.end());
    }
    return result;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// stat follows symbolic links, so a dangling link counts as absent and a folder as present.
bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

ToolRun runTool(const std::vector<std::string>& args, const std::string& workingDirectory,
                const std::string& standardInputFile) {
    ToolOptions options;
    options.standardInputFile = standardInputFile;
    return runTool(args, workingDirectory, options);
}

ToolRun runTool(const std::vector<std::string>& args, const std::string& workingDirectory,
                const ToolOptions& options) {
    std::string outPath = temporaryPath("out");
    std::string errPath = temporaryPath("err");
    ToolRun run;
    int fedInput = -1;
    pid_t feeder = -1;
    if (!options.feeder.empty()) feeder = startFeeder(options.feeder, workingDirectory, fedInput);

    std::vector<std::string> environment =
        toolEnvironment(options.locale, options.noLocaleVariables);
    // These pointers reach into the strings of environment, which must stay unchanged until the
    // child has called execve.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // A copy that cannot be made leaves the built command, which the run then
    // fails to start where that user may not reach it (status 127).
    std::string binary = TOVO_BINARY;
    if (options.userId >= 0 && !sharedCopy.path().empty()) binary = sharedCopy.path();
    Terminal terminal;
    const bool onTerminal = options.standardOutputIsTerminal || options.errorStreamIsTerminal;
    if (onTerminal && !terminal.open()) return run;
    std::string terminalBytes;

    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (chdir(workingDirectory.c_str()) != 0) _exit(126);
        // A feeder's pipe takes precedence over standardInputFile.
        int in = fedInput >= 0
                     ? fedInput
                     : open(options.standardInputFile.empty() ? "/dev/null"
                                                              : options.standardInputFile.c_str(),
                            O_RDONLY);
        // Both files are opened before the change of user below, because mkstemp made them
        // readable and writable for the test process's user alone. A stream sent to the terminal
        // leaves its file empty.
        int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
        int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(options.standardOutputIsTerminal ? terminal.slave : out, 1);
        dup2(options.errorStreamIsTerminal ? terminal.slave : err, 2);
        if (options.umask >= 0) umask(static_cast<mode_t>(options.umask));
        if (options.userId >= 0) {
            const auto id = static_cast<uid_t>(options.userId);
            // The order is fixed: after setuid the process no longer has the right to change its
            // groups.
            if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(126);
        }
        std::vector<char*> argv;
        argv.push_back(binary.data());
        std::vector<std::string> copies = args;
        for (std::string& word : copies) argv.push_back(word.data());
        argv.push_back(nullptr);
        execve(binary.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // With this copy closed, a feeder still writing after the tool has stopped reading meets a
    // broken pipe.
    if (fedInput >= 0) close(fedInput);
    // The tool holds the only other copy of its side, so that reading ends
    // once the tool has ended.
    if (onTerminal) {
        close(terminal.slave);
        terminal.slave = -1;
    }

    // Polled rather than waited for, so that the signal and the time limit
    // can be applied while the tool runs.
    bool signalSent = options.signal == 0;
    int status = 0;
    // A failed fork skips the loop and leaves the status at -1.
    bool ended = child <= 0;
    while (!ended) {
        struct rusage usage {};
        // wait4 reports the usage of this one child, where getrusage would add up all children
        // waited for so far, the feeders included.
        pid_t done = wait4(child, &status, WNOHANG, &usage);
        double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done == child) {
            ended = true;
            run.seconds = elapsed;
            run.cpuSeconds =
                static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            run.peakKiB = usage.ru_maxrss;
            break;
        }
        if (!signalSent && elapsed >= options.signalAfterSeconds) {
            kill(child, options.signal);
            signalSent = true;
        }
        // Tested after the check for the end, so a tool that has already finished is not marked as
        // timed out. The loop goes on until the killed child is reaped, and run.signal then holds
        // SIGKILL.
        if (elapsed >= options.timeoutSeconds) {
            kill(child, SIGKILL);
            run.timedOut = true;
        }
        // Emptied while the tool runs, because a terminal's buffer is small and a tool that fills
        // it would block in its write until the time limit.
        if (onTerminal) terminal.drain(terminalBytes);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Picks up what was written just before the end. It stops when the other side is closed, or
    // after 100 ms of silence in case a process started by the tool still holds the terminal.
    if (onTerminal) {
        while (terminal.drain(terminalBytes)) {
            struct pollfd ready {
                terminal.master, POLLIN, 0
            };
            if (poll(&ready, 1, 100) <= 0) break;
        }
    }
    // A status left at 0 by a failed fork would read as a clean exit, hence the test of child.
    if (child > 0 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (child > 0 && WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    endFeeder(feeder);
    run.out = options.standardOutputIsTerminal ? terminalBytes : readFileBytes(outPath);
    run.err = options.errorStreamIsTerminal
                  ? (options.standardOutputIsTerminal ? "" : terminalBytes)
                  : readFileBytes(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return run;
}

// Keeps the order of the lines and ends each with a newline, even a last one that had none. For
// "a: wrote b", "note" and "c: not converted" it returns the first and the third.
std::string outDirSongLines(const std::string& out) {
    std::string lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        std::string line = out.substr(start, end - start);
        if (line.find(": wrote ") != std::string::npos ||
            line.find(": not converted") != std::string::npos)
            lines += line + "\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}
