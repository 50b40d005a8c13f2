/*
 * Sends a forked child's output to a log file before it becomes another program, and reads such a
 * log back.
 */
#include "server/ChildLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace servertest {

void ExecWithLog(const std::string& logPath, std::vector<std::string> argv) {
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        close(log);
    }
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    // execv finds the end of the arguments by this null.
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    // Reached only if execv fails; _exit skips the exit handlers copied from the parent.
    _exit(127);
}

std::string ReadLog(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace servertest
