/*
 * Builds a mono sound by adding layers of filtered noise and swept tones into one float buffer of
 * fixed length. Each layer runs its own envelope and sweep from its start time, and whatever
 * passes the buffer's end is dropped. finish comes last: it shapes, fades and scales the whole
 * mix, so layers added afterwards would miss all three.
 */
#include "tools/assetgen/Synth.h"

#include <algorithm>
#include <cmath>

double Sweep::at(double t) const {
    if (from <= 0 || to <= 0) return from + (to - from) * t;
    // Equal steps of t multiply by equal ratios, so 100 to 400 passes 200 at t = 0.5. That needs
    // both ends positive; otherwise the sweep is linear.
    return from * std::pow(to / from, t);
}

namespace {

double envelopeAt(const Envelope& e, double t) {
    // A zero attack skips this division for t >= 0. The decay time is when the level has fallen to
    // about 0.37.
    if (t < e.attack) return t / e.attack;
    return std::exp(-(t - e.attack) / e.decay);
}

}  // namespace

Synth::Synth(double seconds, uint32_t seed)
    : buffer_(static_cast<size_t>(seconds * kSampleRate), 0.0f), rng_(seed) {}

void Synth::noise(double start, double length, Envelope env, Sweep lowpass, double highpass, double gain,
                  double resonance) {
    const size_t first = static_cast<size_t>(start * kSampleRate);
    const size_t count = static_cast<size_t>(length * kSampleRate);
    double ic1 = 0, ic2 = 0, hpState = 0, prevIn = 0;
    const double hpA = 1.0 / (1.0 + 2 * M_PI * highpass / kSampleRate);
    // Damping is the inverse of resonance; the floor of 0.5 caps it at 2.
    const double k = 1.0 / std::max(0.5, resonance);
    for (size_t i = 0; i < count && first + i < buffer_.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double in = rng_.unit() * 2 - 1;
        // trapezoidal state-variable low-pass, stable at any cutoff, following the sweep
        const double fc = std::min(lowpass.at(t / length), kSampleRate * 0.45);
        // The tangent grows without bound as the cutoff nears half the sample rate, hence the
        // limit of 0.45 above.
        const double g = std::tan(M_PI * fc / kSampleRate);
        const double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double v3 = in - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        const double low = v2;
        // one-pole high-pass to keep the rumble out where it is not wanted
        hpState = hpA * (hpState + low - prevIn);
        prevIn = low;
        buffer_[first + i] += static_cast<float>(hpState * envelopeAt(env, t) * gain);
    }
}

void Synth::tone(double start, double length, Envelope env, Sweep pitch, double gain, double harmonics) {
    const size_t first = static_cast<size_t>(start * kSampleRate);
    const size_t count = static_cast<size_t>(length * kSampleRate);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < buffer_.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Summing the phase step by step keeps the wave continuous while the pitch moves.
        phase += 2 * M_PI * pitch.at(t / length) / kSampleRate;
        // With harmonics, tanh squares the sine off, and the division brings its peak back to 1.
        double v = std::sin(phase);
        if (harmonics > 0) v = std::tanh(v * (1 + harmonics * 4)) / std::tanh(1 + harmonics * 4);
        buffer_[first + i] += static_cast<float>(v * envelopeAt(env, t) * gain);
    }
}

void Synth::finish(double drive, double peak) {
    float loudest = 0;
    for (float& s : buffer_) {
        if (drive > 0) s = static_cast<float>(std::tanh(s * (1 + drive)));
        // Measured after the drive but before the fades, so the final peak can come out below the
        // requested one, not above it.
        loudest = std::max(loudest, std::fabs(s));
    }
    // a short fade at both ends so no sound starts or stops with a click
    const size_t fadeIn = kSampleRate / 2000, fadeOut = kSampleRate / 100;
    for (size_t i = 0; i < fadeIn && i < buffer_.size(); ++i)
        buffer_[i] *= static_cast<float>(i) / fadeIn;
    for (size_t i = 0; i < fadeOut && i < buffer_.size(); ++i)
        buffer_[buffer_.size() - 1 - i] *= static_cast<float>(i) / fadeOut;
    // A silent buffer stays silent instead of dividing by zero.
    if (loudest <= 0) return;
    const float k = static_cast<float>(peak / loudest);
    for (float& s : buffer_)
        s *= k;
}
