// The game's sound effects: each one synthesised from noise, tones and envelopes and written as
// MP3 under sound/.
#pragma once

#include <string>
#include <vector>

// The file names the game plays, each under sound/.
const std::vector<std::string>& soundNames();

bool writeSounds(const std::string& dir);
