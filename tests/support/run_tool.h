// Runs the built tovo command as a user would: arguments, a working
// directory, optional standard input; returns what it printed and its status.
#pragma once
#include <string>
#include <vector>

struct ToolRun {
    int status = -1;   // exit status as the shell sees it (0..255)
    std::string out;   // standard output bytes
    std::string err;   // error stream bytes
};

ToolRun runTool(const std::vector<std::string>& args, const std::string& workingDirectory,
                const std::string& standardInputFile = "");

std::string readFileBytes(const std::string& path);
bool fileExists(const std::string& path);
