// The log file of a program a server test starts: the child's output goes there, and the test reads
// it back to say why a start failed or what the program printed.
#pragma once

#include <string>
#include <vector>

namespace servertest {

// In a forked child: appends standard output and standard error to the file at logPath (left as they
// were should it not open), then runs argv; exits with 127 when the program cannot run.
[[noreturn]] void ExecWithLog(const std::string& logPath, std::vector<std::string> argv);

// The whole file; empty when it cannot be read.
std::string ReadLog(const std::string& path);

}  // namespace servertest
