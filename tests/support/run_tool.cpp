#include "support/run_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#ifndef TOVO_BINARY
#error "TOVO_BINARY names the built command"
#endif

namespace {

std::string temporaryPath(const char* stem) {
    std::string pattern = std::string("/tmp/tovo-run-") + stem + "-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    return pattern;
}

}  // namespace

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

ToolRun runTool(const std::vector<std::string>& args, const std::string& workingDirectory,
                const std::string& standardInputFile) {
    std::string outPath = temporaryPath("out");
    std::string errPath = temporaryPath("err");
    ToolRun run;
    pid_t child = fork();
    if (child == 0) {
        if (chdir(workingDirectory.c_str()) != 0) _exit(126);
        int in = open(standardInputFile.empty() ? "/dev/null" : standardInputFile.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
        int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        std::string binary = TOVO_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copies = args;
        for (std::string& word : copies) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = readFileBytes(outPath);
    run.err = readFileBytes(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return run;
}
