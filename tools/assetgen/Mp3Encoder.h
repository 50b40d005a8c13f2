// Encodes a mono buffer as a constant-bit-rate MP3 file with LAME, with no VBR/info tag so the
// same samples always give the same bytes.
#pragma once

#include <string>
#include <vector>

bool encodeMp3(const std::vector<float>& samples, int sampleRate, const std::string& path);
