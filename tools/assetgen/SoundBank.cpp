#include "tools/assetgen/SoundBank.h"

#include <functional>

#include "tools/assetgen/Mp3Encoder.h"
#include "tools/assetgen/Synth.h"

namespace {

// Loudest sample of the loudest effect: about -2 dB, so the encoded wave stays clear of clipping. Each effect
// sits at its own share of it, so the click stays soft and a stream of machine-gun shots does not
// drown the explosions.
constexpr double kPeak = 0.8;

struct Recipe {
    const char* name;
    double seconds;
    std::function<void(Synth&)> build;
    double drive;
    double level;  // share of kPeak
};

// Gunshots share a body: a bright crack of noise and a short low thump under it.
void shot(Synth& s, double crack, double crackCut, double thumpHz, double thumpDecay, double gain) {
    s.noise(0, crack * 8, {0.0008, crack}, {crackCut, crackCut * 0.35}, 300, gain * 1.2);
    s.tone(0, thumpDecay * 6, {0.001, thumpDecay}, {thumpHz, thumpHz * 0.45}, gain * 0.55, 0.2);
}

const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> list = {
        {"click.mp3", 0.07,
         [](Synth& s) {
             // a soft wooden tick: a short high blip with a breath of noise
             s.tone(0, 0.06, {0.001, 0.012}, {1500, 1100}, 0.8);
             s.noise(0, 0.02, {0.0005, 0.004}, {6000, 3000}, 1500, 0.25);
         },
         0, 0.6},
        {"die1.mp3", 0.4,
         [](Synth& s) {
             // a squashy poof: dull burst of noise over a falling bloop
             s.noise(0, 0.38, {0.004, 0.08}, {2600, 260}, 80, 0.9);
             s.tone(0, 0.3, {0.003, 0.07}, {420, 110}, 0.7, 0.3);
         },
         0.4, 0.8},
        {"die2.mp3", 0.55,
         [](Synth& s) {
             // a brittle shatter: high sparkle of noise and two falling chimes
             s.noise(0, 0.3, {0.001, 0.05}, {9000, 3000}, 1800, 0.6, 1.6);
             s.tone(0, 0.5, {0.002, 0.12}, {1320, 880}, 0.45);
             s.tone(0.03, 0.5, {0.002, 0.1}, {1980, 1250}, 0.3);
             s.tone(0, 0.25, {0.002, 0.05}, {300, 120}, 0.5, 0.2);
         },
         0.2, 0.75},
        {"weapon_pistol.mp3", 0.2, [](Synth& s) { shot(s, 0.018, 7000, 190, 0.03, 0.9); }, 0.6, 0.8},
        {"weapon_machinegun.mp3", 0.1,
         // short and a little dull, so a stream of them rattles rather than hisses
         [](Synth& s) { shot(s, 0.011, 4200, 150, 0.018, 0.8); }, 0.5, 0.65},
        {"weapon_shotgun.mp3", 0.4,
         [](Synth& s) {
             shot(s, 0.04, 5500, 120, 0.06, 1.0);
             s.noise(0.01, 0.35, {0.005, 0.09}, {2200, 300}, 60, 0.5);
         },
         0.9, 0.95},
        {"weapon_grenade.mp3", 0.3,
         [](Synth& s) {
             // the hollow thoomp of a launcher
             s.tone(0, 0.25, {0.004, 0.05}, {170, 70}, 1.0, 0.1);
             s.noise(0, 0.15, {0.002, 0.03}, {1800, 500}, 120, 0.5);
         },
         0.4, 0.8},
        {"weapon_sniper.mp3", 0.6,
         [](Synth& s) {
             // a hard crack with a long rolling echo
             shot(s, 0.02, 9000, 160, 0.05, 1.0);
             s.noise(0.03, 0.55, {0.03, 0.14}, {1400, 250}, 90, 0.35);
             s.noise(0.12, 0.4, {0.04, 0.1}, {900, 200}, 80, 0.18);
         },
         0.8, 0.95},
        {"weapon_fire.mp3", 0.45,
         [](Synth& s) {
             // a soft roaring whoosh
             s.noise(0, 0.45, {0.06, 0.14}, {900, 2200}, 120, 0.9, 1.2);
             s.noise(0, 0.45, {0.03, 0.18}, {250, 180}, 40, 0.6);
         },
         0.3, 0.7},
        {"weapon_tank.mp3", 0.65,
         [](Synth& s) {
             // a deep heavy boom
             s.tone(0, 0.6, {0.003, 0.12}, {90, 34}, 1.0, 0.3);
             s.noise(0, 0.6, {0.002, 0.11}, {2400, 180}, 30, 0.8);
             s.noise(0, 0.05, {0.0005, 0.01}, {8000, 4000}, 1000, 0.4);
         },
         1.0, 1.0},
        {"weapon_missile.mp3", 0.5,
         [](Synth& s) {
             // ignition pop, then a rising rushing hiss as it leaves
             s.noise(0, 0.04, {0.001, 0.01}, {5000, 2000}, 200, 0.7);
             s.noise(0.01, 0.48, {0.12, 0.2}, {700, 4200}, 300, 0.7, 1.5);
             s.tone(0, 0.12, {0.002, 0.03}, {200, 90}, 0.6);
         },
         0.3, 0.85},
        {"weapon_cannon.mp3", 0.55,
         [](Synth& s) {
             shot(s, 0.03, 4000, 110, 0.08, 1.0);
             s.noise(0.01, 0.5, {0.01, 0.12}, {1500, 160}, 40, 0.6);
         },
         0.9, 1.0},
        {"weapon_bomb.mp3", 0.85,
         [](Synth& s) {
             // the explosion: a crack, a long dark roar and a sub-bass thump
             s.noise(0, 0.06, {0.0005, 0.015}, {7000, 3000}, 600, 0.6);
             s.noise(0, 0.85, {0.004, 0.2}, {3000, 120}, 30, 1.0);
             s.tone(0, 0.5, {0.003, 0.1}, {75, 30}, 0.9, 0.2);
         },
         1.2, 1.0},
    };
    return list;
}

}  // namespace

const std::vector<std::string>& soundNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Recipe& r : recipes())
            v.push_back(r.name);
        return v;
    }();
    return names;
}

bool writeSounds(const std::string& dir) {
    uint32_t seed = 1000;
    for (const Recipe& r : recipes()) {
        Synth s(r.seconds, ++seed);
        r.build(s);
        s.finish(r.drive, kPeak * r.level);
        if (!encodeMp3(s.samples(), kSampleRate, dir + "/" + r.name)) return false;
    }
    return true;
}
