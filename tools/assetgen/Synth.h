// A tiny offline synthesiser for the game's sound effects: enveloped, filtered noise and swept
// tones mixed into one mono buffer, then shaped and normalised below clipping.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/Rng.h"

constexpr int kSampleRate = 44100;

// A value gliding exponentially from `from` to `to` over a sound's length.
struct Sweep {
    double from, to;
    double at(double t) const;  // t in [0, 1]
};

struct Envelope {
    double attack;  // seconds to full level
    double decay;   // time constant of the exponential fall, seconds
};

class Synth {
public:
    Synth(double seconds, uint32_t seed);

    // Noise through a resonant low-pass whose cutoff sweeps, then a gentle high-pass.
    void noise(double start, double length, Envelope env, Sweep lowpass, double highpass, double gain,
               double resonance = 0.7);
    // A tone whose pitch sweeps; `harmonics` adds a little edge (0 is a pure sine).
    void tone(double start, double length, Envelope env, Sweep pitch, double gain, double harmonics = 0);
    // Soft clipping for weight, then scaling so the loudest sample sits at `peak`.
    void finish(double drive, double peak);

    const std::vector<float>& samples() const { return buffer_; }

private:
    std::vector<float> buffer_;
    Rng rng_;
};
