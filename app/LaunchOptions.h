// The desktop program's command line: what to run (window, headless frames, a script) and the engine
// settings it overrides (resource root, data directory, language, random seed).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

struct LaunchOptions {
    enum class Parse { Run, Help, Error };

    bool headless = false;
    int frames = 120;
    std::string screenshot;
    std::string script;
    int width = 0;
    int height = 0;
    std::string resourceRoot;
    std::string dataDir;
    std::string language;
    std::optional<std::uint32_t> seed;

    // Fills the options from argv; Error comes with a message in `error`.
    static Parse parse(int argc, char** argv, LaunchOptions& options, std::string& error);
    static void printUsage(std::FILE* out);

    // Hands the overrides to the engine: file utilities, data directory, device language, random seed.
    void applyToEngine() const;
    // A script always runs headless, as does a machine with no display.
    bool runsHeadless() const;
};
