// Assertions on the lines a test captured with eng::LogCapture: that a run was clean, or that one exact
// line was reported. Failures show everything that was reported.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"

namespace testsupport {

inline ::testing::AssertionResult nothingLogged(const eng::LogCapture& log) {
    if (log.lineCount() == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected a clean run, but " << log.lineCount() << " line(s) were reported:\n"
           << log.text();
}

// Exactly this one line, and nothing else, was reported.
inline ::testing::AssertionResult loggedOnly(const eng::LogCapture& log, const std::string& line) {
    if (log.lineCount() == 1 && log.text() == line + "\n") return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected only \"" << line << "\", but " << log.lineCount() << " line(s) were reported:\n"
           << log.text();
}

}  // namespace testsupport
