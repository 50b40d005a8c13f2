// Writes short sound files for the audio tests, so they need no generated assets.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace testsupport {

inline void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A mono 16-bit PCM WAV file of a quiet tone.
inline void writeWav(const std::string& path, double seconds, double frequency = 440) {
    constexpr std::uint32_t kRate = 22050;
    const auto samples = static_cast<std::uint32_t>(seconds * kRate);
    std::string pcm;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const auto sample = static_cast<std::int16_t>(2000 * std::sin(i * 2 * M_PI * frequency / kRate));
        putLittleEndian(pcm, static_cast<std::uint16_t>(sample), 2);
    }
    std::string wav = "RIFF";
    putLittleEndian(wav, 36 + static_cast<std::uint32_t>(pcm.size()), 4);
    wav += "WAVEfmt ";
    putLittleEndian(wav, 16, 4);
    putLittleEndian(wav, 1, 2);  // PCM
    putLittleEndian(wav, 1, 2);  // mono
    putLittleEndian(wav, kRate, 4);
    putLittleEndian(wav, kRate * 2, 4);
    putLittleEndian(wav, 2, 2);
    putLittleEndian(wav, 16, 2);
    wav += "data";
    putLittleEndian(wav, static_cast<std::uint32_t>(pcm.size()), 4);
    wav += pcm;
    std::ofstream(path, std::ios::binary) << wav;
}

}  // namespace testsupport
