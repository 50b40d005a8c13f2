// The game's background music: a calm 72-second loop of pads, a soft bass and a plucked arpeggio,
// made from sines alone. Every note is written around the loop's end into its start, so the last
// sample leads into the first with no seam.
#pragma once

#include <string>
#include <vector>

// The file the game plays, under sound/.
inline constexpr const char* kMusicFileName = "music_calm.mp3";

// The loop's samples, mono at the synthesiser's rate; its loudest sample sits well below the effects'.
std::vector<float> calmLoopSamples();

bool writeMusic(const std::string& dir);
