// Encodes a mono buffer as a constant-bit-rate MP3 file with LAME. Its Info tag gives the encoder's
// delay and end padding, so that a gapless decoder gives back exactly the samples encoded (a loop
// repeats with no silence between); the same samples always give the same bytes.
#pragma once

#include <string>
#include <vector>

bool encodeMp3(const std::vector<float>& samples, int sampleRate, const std::string& path);
