// The start-up check of every application file the game names: each is loaded once (so that its later
// uses find it cached), and the first one missing or unreadable is described for the player, as a
// broken data table is, before any of the battle is built.
#pragma once

#include <optional>
#include <string>

#include "ui/AppFiles.h"

class AppFileCheck {
public:
    struct Problem {
        std::string title;
        std::string text;
    };

    // The files the toolkit, the screens and the battle name, with the icons of the goods and of the
    // weapon and part kinds of the loaded tables.
    static AppFiles GameFiles();
    // The first file, kind by kind in the order AppFiles lists them, that is missing or cannot be
    // read; none when every one loads.
    static std::optional<Problem> FindProblem(const AppFiles& files);
};
