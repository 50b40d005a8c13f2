// The desktop program's command line: what to run (window, headless frames, a script, the engine demo)
// and the settings it overrides (resource root, data directory, server, language, random seed).
// Paths are taken as given, so relative ones are relative to the current folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/view/RendererChoice.h"

struct LaunchOptions {
    enum class Parse { Run, Help, Version, Error };
    static constexpr int kDefaultHeadlessFrames = 120;

    bool headless = false;
    // A window was asked for explicitly: failing to make one is an error, not a fall-back to headless.
    bool window = false;
    bool demo = false;
    // Frames to run; headless runs default to kDefaultHeadlessFrames, window runs to no bound.
    std::optional<int> frames;
    std::string screenshot;
    std::string script;
    int width = 0;
    int height = 0;
    std::string resourceRoot;
    std::string dataDir;
    // The game server's base URL, without a trailing slash.
    std::string serverUrl;
    std::string language;
    std::optional<std::uint32_t> seed;
    eng::RendererChoice renderer = eng::RendererChoice::Auto;
    // Show the frame statistics overlay from the first frame (F3 toggles it in a window).
    bool stats = false;

    LaunchOptions();

    // Fills the options from argv; Error comes with a message in `error`.
    static Parse parse(int argc, char** argv, LaunchOptions& options, std::string& error);
    static void printUsage(std::FILE* out);
    // "brickmoor VERSION", one line.
    static void printVersion(std::FILE* out);

    // Hands the overrides to the engine: file utilities, data directory, device language, random seed.
    void applyToEngine() const;
    // Without --window: a script always runs headless, as does a machine with no display.
    bool runsHeadless() const;
};
