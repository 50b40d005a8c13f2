// Names of application files by kind, as one part of the game uses them: each part that names files
// lists its own, and start-up gathers the lists to check every file before anything is built.
#pragma once

#include <string>
#include <vector>

struct AppFiles {
    std::vector<std::string> atlases;      // sprite sheets, loaded before their frames are looked for
    std::vector<std::string> frames;       // sprite frames of the sheets
    std::vector<std::string> pictures;     // image files
    std::vector<std::string> fonts;        // TrueType fonts
    std::vector<std::string> bitmapFonts;  // bitmap fonts (.fnt)
    std::vector<std::string> sounds;
    std::vector<std::string> particles;  // particle files

    void add(const AppFiles& more) {
        const auto append = [](std::vector<std::string>& to, const std::vector<std::string>& from) {
            to.insert(to.end(), from.begin(), from.end());
        };
        append(atlases, more.atlases);
        append(frames, more.frames);
        append(pictures, more.pictures);
        append(fonts, more.fonts);
        append(bitmapFonts, more.bitmapFonts);
        append(sounds, more.sounds);
        append(particles, more.particles);
    }
};
