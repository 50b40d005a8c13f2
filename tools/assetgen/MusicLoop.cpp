#include "tools/assetgen/MusicLoop.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/Mp3Encoder.h"
#include "tools/assetgen/Synth.h"

namespace {

// 80 beats a minute, four beats a bar, two bars a chord: four chords make 24 s, played three times.
constexpr double kBeat = 0.75;
constexpr double kChordSeconds = 8 * kBeat;
constexpr int kChordsPerRound = 4;
constexpr int kRounds = 3;
constexpr double kLoopSeconds = kChordSeconds * kChordsPerRound * kRounds;
// The music's loudest sample: under the softest effect, so the battle's sounds stay in front.
constexpr double kPeak = 0.3;

// Semitones above A2 (110 Hz): A minor, F, C, G, each as root and three chord tones above it.
struct Chord {
    int root;
    int tones[3];
};
constexpr Chord kChords[kChordsPerRound] = {
    {0, {12, 15, 19}},   // A minor
    {-4, {12, 16, 19}},  // F
    {3, {12, 16, 19}},   // C
    {-2, {12, 16, 19}},  // G
};
// The arpeggio's eighth notes, as indices into the chord tones; each round plays its own line.
constexpr int kArpeggio[kRounds][8] = {
    {0, 1, 2, 1, 0, 1, 2, 1},
    {0, 2, 1, 2, 0, 2, 1, 2},
    {2, 1, 0, 1, 2, 1, 0, 1},
};

double frequency(double semitones) {
    return 110.0 * std::pow(2.0, semitones / 12.0);
}

class LoopWriter {
public:
    LoopWriter() : samples_(static_cast<std::size_t>(kLoopSeconds * kSampleRate), 0.0f) {}

    // A note from `start` for `length` seconds: two slightly detuned sines with a touch of the
    // octave, under a rise of `attack`, a plateau and an exponential fall of time constant `decay`
    // after `hold`. Whatever runs past the end comes round to the start.
    void note(double start, double length, double hz, double gain, double attack, double hold, double decay) {
        const auto first = static_cast<std::size_t>(start * kSampleRate);
        const auto count = static_cast<std::size_t>(length * kSampleRate);
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const double rise = std::min(1.0, t / attack);
            const double fall = t < hold ? 1.0 : std::exp(-(t - hold) / decay);
            const double phase = 2 * M_PI * hz * t;
            const double wave =
                0.5 * std::sin(phase * 0.9985) + 0.5 * std::sin(phase * 1.0015) + 0.12 * std::sin(phase * 2);
            samples_[(first + i) % samples_.size()] += static_cast<float>(wave * rise * fall * gain);
        }
    }

    std::vector<float> finish() {
        float loudest = 0;
        for (float s : samples_)
            loudest = std::max(loudest, std::fabs(s));
        const auto scale = static_cast<float>(kPeak / loudest);
        for (float& s : samples_)
            s *= scale;
        return std::move(samples_);
    }

private:
    std::vector<float> samples_;
};

}  // namespace

std::vector<float> calmLoopSamples() {
    LoopWriter loop;
    for (int round = 0; round < kRounds; ++round) {
        for (int c = 0; c < kChordsPerRound; ++c) {
            const Chord& chord = kChords[c];
            const double start = (round * kChordsPerRound + c) * kChordSeconds;
            // The pad swells in and lets go into the next chord.
            for (int tone : chord.tones)
                loop.note(start, kChordSeconds + 3, frequency(chord.root + tone), 0.22, 1.8,
                          kChordSeconds - 1, 1.2);
            // The bass on the first and third beat of each bar.
            for (int beat = 0; beat < 8; beat += 2)
                loop.note(start + beat * kBeat, 2.5, frequency(chord.root - 12), 0.35, 0.02, 0.05, 0.7);
            // A soft pluck an octave above the pad on the eighth notes of the second bar.
            for (int step = 0; step < 8; ++step) {
                const int tone = chord.tones[kArpeggio[round][step]];
                loop.note(start + 4 * kBeat + step * kBeat / 2, 1.6, frequency(chord.root + tone + 12), 0.12,
                          0.005, 0.01, 0.35);
            }
        }
    }
    return loop.finish();
}

bool writeMusic(const std::string& dir) {
    return encodeMp3(calmLoopSamples(), kSampleRate, dir + "/" + kMusicFileName);
}
