// The wall clock of a server started with environment(), set ahead by a test while the server runs
// (tests/support/ClockAhead.cpp, preloaded).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "server/ServerProcess.h"

namespace servertest {

class ClockAhead {
public:
    // The file that holds the seconds, in folder.
    explicit ClockAhead(const std::string& folder) : path_(folder + "/clock-ahead") { set(0); }

    // From now on the server's wall clock reads the real time plus seconds.
    void set(long seconds) {
        const std::string written = path_ + ".new";
        std::FILE* file = std::fopen(written.c_str(), "w");
        if (file == nullptr) return;
        std::fprintf(file, "%ld\n", seconds);
        std::fclose(file);
        std::filesystem::rename(written, path_);
    }

    // Under the sanitizers their runtime would have to come first; the preloaded library does.
    Environment environment() const {
        return {{"LD_PRELOAD", BRICKMOOR_CLOCK_AHEAD},
                {"BRICKMOOR_CLOCK_AHEAD_FILE", path_},
                {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
    }

private:
    std::string path_;
};

}  // namespace servertest
