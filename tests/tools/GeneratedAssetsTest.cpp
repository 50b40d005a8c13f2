// Checks the application files the asset generator writes into the build tree: every frame the
// game names is in the sprite sheet, the particle files, the damage font and the sounds load, and
// a second run of the generator gives the same bytes.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

#include "tools/SheetFrameNames.h"

namespace {

// The build must define this macro. Paths below it follow the layout the game loads from.
const fs::path kRoot = BRICKMOOR_RESOURCES_DIR;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Succeeds when all four numbers were read: "{{1,2},{30,40}}" gives x 1, y 2, w 30, h 40. On
// failure the numbers read so far are already written to r, so callers must drop it.
bool parseRect(const std::string& s, Rect& r) {
    return std::sscanf(s.c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) == 4;
}

bool parseSize(const std::string& s, int& w, int& h) {
    return std::sscanf(s.c_str(), "{%d,%d}", &w, &h) == 2;
}

// Width and height from a PNG's header.
bool pngSize(const fs::path& path, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    // Eight bytes of signature, four of chunk length and four of chunk tag come first, so the
    // width starts at byte 16 and the height at byte 20. A shorter file fails the read.
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return false;
    // Big-endian: the bytes 0, 0, 2, 238 give 2 * 256 + 238 = 750.
    w = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    h = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
    return true;
}

// The value node following <key>name</key> in a plist dict.
pugi::xml_node plistValue(const pugi::xml_node& dict, const char* name) {
    // In a plist dict keys and values are plain siblings in turn, so a value is found only by its
    // place right after its key.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::string(k.text().get()) == name) return k.next_sibling();
    // An empty node reads as empty text, so a missing key makes parseRect or parseSize fail
    // instead of crashing.
    return {};
}

// The names come from the lists in tools/SheetFrameNames.h, so a name added there is demanded of
// the sheet here without a change to the tests.
std::vector<std::string> requiredFrames() {
    std::vector<std::string> names = sheet::uiFrameNames();
    for (std::string& name : sheet::enemyFrameNames())
        names.push_back(std::move(name));
    return names;
}

class SpriteSheetTest : public ::testing::Test {
protected:
    // Reads the sheet anew for each test into frames_. A failed ASSERT in SetUp makes GoogleTest
    // skip the test body, so the tests can count on a sheet that parsed.
    void SetUp() override {
        ASSERT_TRUE(doc_.load_file((kRoot / "res/ui.plist").c_str())) << "res/ui.plist does not parse";
        const pugi::xml_node root = doc_.child("plist").child("dict");
        const pugi::xml_node meta = plistValue(root, "metadata");
        ASSERT_TRUE(parseSize(plistValue(meta, "size").text().get(), width_, height_));
        texture_ = plistValue(meta, "textureFileName").text().get();
        const pugi::xml_node frames = plistValue(root, "frames");
        for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
            const pugi::xml_node d = k.next_sibling("dict");
            Rect r;
            ASSERT_TRUE(parseRect(plistValue(d, "frame").text().get(), r)) << k.text().get();
            // A plist writes a boolean as an empty element, <true/> or <false/>, so the value is
            // the node's name and not its text.
            EXPECT_STREQ(plistValue(d, "rotated").name(), "false") << k.text().get();
            // With no rotation, no offset and a source size equal to the frame's, a frame is fully
            // described by its rectangle, which is all that frames_ keeps.
            EXPECT_STREQ(plistValue(d, "offset").text().get(), "{0,0}") << k.text().get();
            int sw = 0, sh = 0;
            ASSERT_TRUE(parseSize(plistValue(d, "sourceSize").text().get(), sw, sh)) << k.text().get();
            EXPECT_EQ(sw, r.w) << k.text().get();
            EXPECT_EQ(sh, r.h) << k.text().get();
            frames_[k.text().get()] = r;
        }
    }

    pugi::xml_document doc_;
    std::map<std::string, Rect> frames_;
    std::string texture_;
    int width_ = 0, height_ = 0;
};

TEST_F(SpriteSheetTest, TextureMatchesTheSizeTheSheetDeclares) {
    EXPECT_EQ(texture_, "ui.png");
    int w = 0, h = 0;
    // Reads the size from the image itself, since the bounds in the next test are checked against
    // the size the sheet only declares.
    ASSERT_TRUE(pngSize(kRoot / "res" / texture_, w, h));
    EXPECT_EQ(w, width_);
    EXPECT_EQ(h, height_);
}

TEST_F(SpriteSheetTest, EveryNamedFrameIsThereInsideTheTexture) {
    for (const std::string& name : requiredFrames()) {
        auto it = frames_.find(name);
        ASSERT_NE(it, frames_.end()) << "missing frame " << name;
        const Rect& r = it->second;
        EXPECT_GT(r.w, 0) << name;
        EXPECT_GT(r.h, 0) << name;
        // At least one pixel stays free along each edge of the texture. A frame 256 wide at x = 1
        // therefore needs a texture of at least 1 + 256 + 1 = 258.
        EXPECT_GE(r.x, 1) << name;
        EXPECT_GE(r.y, 1) << name;
        EXPECT_LE(r.x + r.w + 1, width_) << name;
        EXPECT_LE(r.y + r.h + 1, height_) << name;
    }
    EXPECT_EQ(frames_.at("circle_256.png").w, 256);
}

TEST_F(SpriteSheetTest, FramesKeepTwoPixelsApart) {
    std::vector<std::pair<std::string, Rect>> list(frames_.begin(), frames_.end());
    for (size_t i = 0; i < list.size(); ++i) {
        // Starts after i, so each pair is compared once and no frame with itself.
        for (size_t j = i + 1; j < list.size(); ++j) {
            const Rect& a = list[i].second;
            const Rect& b = list[j].second;
            // A gap of two pixels in one direction is enough. A frame at x = 1 that is 10 wide
            // ends before 11, so a neighbour to its right may start at 13 but not at 12.
            const bool apart =
                a.x + a.w + 2 <= b.x || b.x + b.w + 2 <= a.x || a.y + a.h + 2 <= b.y || b.y + b.h + 2 <= a.y;
            EXPECT_TRUE(apart) << list[i].first << " and " << list[j].first << " are closer than 2 pixels";
        }
    }
}

TEST_F(SpriteSheetTest, EachEnemyKeepsOneFrameSizeAcrossItsAnimation) {
    for (int k = 1; k <= 20; ++k) {
        // at() throws for a missing name, which GoogleTest reports as a failure, so a lost frame
        // can't pass unseen.
        const Rect& first = frames_.at(std::to_string(k) + "_move_1.png");
        for (const char* f : {"move_2", "attk_1", "attk_2"}) {
            const Rect& r = frames_.at(std::to_string(k) + "_" + f + ".png");
            EXPECT_EQ(r.w, first.w) << "kind " << k << " " << f;
            EXPECT_EQ(r.h, first.h) << "kind " << k << " " << f;
        }
    }
    // tougher kinds stand taller within each group
    for (int k : {1, 11}) {
        // Compares just the ends of each group: kind 1 with kind 10, and kind 11 with kind 20.
        EXPECT_LT(frames_.at(std::to_string(k) + "_move_1.png").h,
                  frames_.at(std::to_string(k + 9) + "_move_1.png").h);
    }
}

TEST(FieldPictures, BackdropCoversTheFieldAndGroundSpansIt) {
    int w = 0, h = 0;
    ASSERT_TRUE(pngSize(kRoot / "res/field_bg2.png", w, h));
    EXPECT_EQ(w, 750);
    EXPECT_EQ(h, 1334);
    ASSERT_TRUE(pngSize(kRoot / "res/field_bg.png", w, h));
    EXPECT_EQ(w, 750);
    EXPECT_GT(h, 208);
}

TEST(ParticleFiles, EveryFileParsesIsBoundedAndNamesAnExistingTexture) {
    // Two files for dying enemies and three for each of ten ammunition kinds: 32 in all.
    std::vector<std::string> names = {"enemy_1_die", "enemy_2_die"};
    for (int i = 1; i <= 10; ++i)
        for (const char* kind : {"shot", "tail", "explode"})
            names.push_back("ammo_" + std::to_string(i) + "_" + kind);
    // Checked by presence first, because pugixml reads a missing number as 0 and the checks
    // further down would then hide which key is absent.
    const char* keys[] = {"maxParticles",
                          "duration",
                          "emitterType",
                          "angle",
                          "angleVariance",
                          "speed",
                          "speedVariance",
                          "gravityx",
                          "gravityy",
                          "particleLifespan",
                          "particleLifespanVariance",
                          "startParticleSize",
                          "finishParticleSize",
                          "startColorRed",
                          "startColorAlpha",
                          "finishColorAlpha",
                          "blendFuncSource",
                          "blendFuncDestination",
                          "textureFileName"};
    for (const std::string& name : names) {
        const fs::path path = kRoot / "res/particle" / (name + ".plist");
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(path.c_str())) << path;
        const pugi::xml_node dict = doc.child("plist").child("dict");
        for (const char* key : keys)
            EXPECT_TRUE(plistValue(dict, key)) << name << " lacks " << key;
        const int maxParticles = plistValue(dict, "maxParticles").text().as_int();
        const double duration = plistValue(dict, "duration").text().as_double();
        // The longest a particle can live: a lifespan of 1.0 with a variance of 0.5 just meets the
        // limit of 1.5.
        const double life = plistValue(dict, "particleLifespan").text().as_double() +
                            plistValue(dict, "particleLifespanVariance").text().as_double();
        EXPECT_GE(maxParticles, 1) << name;
        EXPECT_LE(maxParticles, 200) << name;
        EXPECT_LE(life, 1.5) << name;
        // Only the tail files may give -1 in place of a duration; the others must end by
        // themselves within half a second.
        if (name.find("_tail") != std::string::npos)
            EXPECT_TRUE(duration == -1.0 || (duration > 0 && duration <= 0.5)) << name;
        else
            EXPECT_TRUE(duration > 0 && duration <= 0.5) << name << " must be a short burst";
        const std::string texture = plistValue(dict, "textureFileName").text().get();
        // The texture is looked up beside the plist that names it, not from the resource root.
        EXPECT_TRUE(fs::exists(path.parent_path() / texture)) << name << " names missing " << texture;
    }
}

TEST(DamageFont, ListsEveryCharacterTheNumbersNeedInsideItsTexture) {
    std::ifstream in(kRoot / "fonts/dmg_font.fnt");
    ASSERT_TRUE(in) << "fonts/dmg_font.fnt missing";
    std::string line, page;
    int scaleW = 0, scaleH = 0;
    std::set<int> ids;
    while (std::getline(in, line)) {
        // rfind with position 0 tests just the start of the line. The space in each prefix
        // matters: "char " keeps out the font's "chars count=" line.
        if (line.rfind("common ", 0) == 0) {
            // Jumps to scaleW because other fields may come before it on the line; scaleH has to
            // follow it directly.
            std::sscanf(line.c_str() + line.find("scaleW="), "scaleW=%d scaleH=%d", &scaleW, &scaleH);
        } else if (line.rfind("page ", 0) == 0) {
            const size_t q = line.find("file=\"");
            // The 6 is the length of file=" in front of the name. With page id=0
            // file="dmg_font.png" the match is at 10 and the closing quote at 28, so the name is
            // 28 - 10 - 6 = 12 characters long.
            page = line.substr(q + 6, line.find('"', q + 6) - q - 6);
        } else if (line.rfind("char ", 0) == 0) {
            int id, x, y, w, h;
            // A space in the format matches any run of spaces, so padded columns parse too, but
            // the five fields must come in this order.
            ASSERT_EQ(
                std::sscanf(line.c_str(), "char id=%d x=%d y=%d width=%d height=%d", &id, &x, &y, &w, &h), 5);
            // Relies on the common line coming before the glyphs; otherwise the scale would still
            // be 0 and any glyph with a size would fail.
            EXPECT_LE(x + w, scaleW) << line;
            EXPECT_LE(y + h, scaleH) << line;
            ids.insert(id);
        }
    }
    EXPECT_EQ(page, "dmg_font.png");
    int w = 0, h = 0;
    ASSERT_TRUE(pngSize(kRoot / "fonts" / page, w, h));
    EXPECT_EQ(w, scaleW);
    EXPECT_EQ(h, scaleH);
    // Glyphs are listed by character code, so each character is looked up by its number.
    for (char c : std::string("0123456789+-.,/%ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        EXPECT_TRUE(ids.count(static_cast<unsigned char>(c))) << "missing glyph " << c;
}

TEST(GameFont, TrueTypeFontShipsWithItsLicence) {
    // file_size throws when the font is missing, so that fails the test as well. The lower limit
    // catches an empty or stub file.
    EXPECT_GT(fs::file_size(kRoot / "fonts/SeoulNamsanB.ttf"), 100000u);
    std::ifstream licence(kRoot / "fonts/SeoulNamsanB-LICENSE.txt");
    std::stringstream text;
    text << licence.rdbuf();
    EXPECT_NE(text.str().find("SIL OPEN FONT LICENSE"), std::string::npos);
}

TEST(Sounds, EverySoundDecodesShortAndNotSilent) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // decoding needs an open mixer, not a sound card
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    const char* names[] = {
        "click",          "die1",           "die2",          "weapon_pistol", "weapon_machinegun",
        "weapon_shotgun", "weapon_grenade", "weapon_sniper", "weapon_fire",   "weapon_tank",
        "weapon_missile", "weapon_cannon",  "weapon_bomb"};
    // The mixer is asked what it really opened, and the length below is worked out from that rate
    // and channel count.
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    for (const char* name : names) {
        const fs::path path = kRoot / "sound" / (std::string(name) + ".mp3");
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << path << ": " << Mix_GetError();
        // The chunk is already decoded to the mixer's format, two bytes per sample. At 44100 Hz in
        // mono, 44100 bytes are 44100 / (44100 * 1 * 2) = 0.5 seconds.
        const double seconds = static_cast<double>(chunk->alen) / (freq * channels * 2);
        EXPECT_GT(seconds, 0.03) << name;
        EXPECT_LT(seconds, 1.2) << name;
        const Sint16* s = reinterpret_cast<const Sint16*>(chunk->abuf);
        // The loudest sample in either direction. Widening to int before abs matters for -32768,
        // whose positive value doesn't fit 16 bits.
        int peak = 0;
        for (Uint32 i = 0; i < chunk->alen / 2; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        EXPECT_GT(peak, 8000) << name << " is nearly silent";
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The first MPEG audio frame's header: MPEG-1 Layer III, its sample rate and whether it is mono.
struct Mp3Header {
    // Set only for MPEG-1 Layer III. The rate is read from MPEG-1's table whatever the version, so
    // it means something only when this is true.
    bool layer3 = false;
    int sampleRate = 0;
    bool mono = false;
};

Mp3Header firstFrameHeader(const std::string& bytes) {
    // Written as i + 4 <= size, so that four bytes can be read at each step and a file shorter
    // than that doesn't wrap round below zero.
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
        // A frame starts with eleven set bits: a full 0xFF and the top three of the next byte.
        // Bytes before that, such as a tag, are stepped over.
        if (b0 != 0xFF || (b1 & 0xE0) != 0xE0) continue;
        const auto b2 = static_cast<unsigned char>(bytes[i + 2]),
                   b3 = static_cast<unsigned char>(bytes[i + 3]);
        constexpr int kMpeg1Rates[] = {44100, 48000, 32000, 0};
        // The mask keeps the version and layer bits: 0xFB & 0x1E is 0x1A, MPEG-1 Layer III. Bits 2
        // and 3 of the third byte pick the rate, and the value 3 in the top two bits of the fourth
        // means a single channel.
        return {(b1 & 0x1E) == 0x1A, kMpeg1Rates[(b2 >> 2) & 3], (b3 >> 6) == 3};
    }
    return {};
}

// Root mean square, a measure of loudness over a stretch where a peak would tell of one sample.
// The count must not be 0, as 0 / 0 gives NaN. Samples 3 and 4 give the root of 12.5, about 3.54.
double rms(const Sint16* samples, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// Declared here because the music test below uses it before its definition.
std::string readAll(const fs::path& p);

TEST(Music, ACalmMonoLoopOfSixtyToNinetySecondsQuieterThanEveryEffectWithNoSeam) {
    const fs::path path = kRoot / "sound" / "music_calm.mp3";
    const Mp3Header header = firstFrameHeader(readAll(path));
    EXPECT_TRUE(header.layer3);
    EXPECT_EQ(header.sampleRate, 44100);
    EXPECT_TRUE(header.mono);

    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // Opened in mono at 44100 Hz, the same as the file, so that one sample is one step in time and
    // the counts below can be turned straight into seconds.
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    const auto peakOf = [](Mix_Chunk* chunk) {
        const auto* s = reinterpret_cast<const Sint16*>(chunk->abuf);
        int peak = 0;
        for (Uint32 i = 0; i < chunk->alen / 2; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        return peak;
    };
    Mix_Chunk* music = Mix_LoadWAV(path.c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    const std::size_t count = music->alen / 2;
    // Sixty seconds are 60 * 44100 = 2646000 samples.
    const double seconds = static_cast<double>(count) / 44100;
    EXPECT_GE(seconds, 60);
    EXPECT_LE(seconds, 90);
    const int musicPeak = peakOf(music);
    EXPECT_GT(musicPeak, 3000) << "audible";
    for (const char* effect : {"click", "die1", "weapon_machinegun", "weapon_bomb"}) {
        Mix_Chunk* chunk = Mix_LoadWAV((kRoot / "sound" / (std::string(effect) + ".mp3")).c_str());
        ASSERT_NE(chunk, nullptr) << effect;
        // Compares peaks, so even the loudest moment of the music stays below the loudest of each
        // of these four effects.
        EXPECT_LT(musicPeak, peakOf(chunk)) << effect;
        Mix_FreeChunk(chunk);
    }
    // No fade at either end: the last half second plays on as loud as the music around it, and the
    // decoder leaves out the encoder's delay and padding, so the jump back to the start is no gap.
    const auto* samples = reinterpret_cast<const Sint16*>(music->abuf);
    // Half a second at 44100 samples a second.
    const std::size_t half = 22050;
    const double whole = rms(samples, count);
    // A fade would pull the loudness of the last or first half second well below that of the whole
    // piece; 0.4 leaves room for calmer bars.
    EXPECT_GT(rms(samples + count - half, half), whole * 0.4);
    EXPECT_GT(rms(samples, half), whole * 0.4);
    const auto quiet = [](Sint16 sample) { return std::abs(static_cast<int>(sample)) < 64; };
    // Three milliseconds: 44100 * 3 / 1000 is 132 samples after the integer division.
    const std::size_t kFewMilliseconds = 44100 * 3 / 1000;
    // Counts the samples before the first one that isn't quiet. A file of pure silence gives the
    // full count and fails.
    const std::size_t leading = std::find_if_not(samples, samples + count, quiet) - samples;
    // The same search from the end: the reverse iterators walk backwards, so their distance is the
    // length of the silent tail.
    const std::size_t trailing = std::find_if_not(std::make_reverse_iterator(samples + count),
                                                  std::make_reverse_iterator(samples), quiet) -
                                 std::make_reverse_iterator(samples + count);
    EXPECT_LT(leading, kFewMilliseconds) << "samples of silence at the start";
    EXPECT_LT(trailing, kFewMilliseconds) << "samples of silence at the end";
    Mix_FreeChunk(music);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Reads in binary, so the bytes compare exactly. A file that can't be opened gives an empty
// string, which the tests then see as a mismatch or as no header.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The width and height a PNG's header gives (big-endian, after the signature and the IHDR tag).
std::pair<unsigned, unsigned> pngSize(const std::string& png) {
    const auto at = [&](std::size_t offset) {
        unsigned value = 0;
        // Stops at the end of the data, so a missing or empty icon gives a size of 0 by 0 and
        // fails the comparison instead of reading out of bounds.
        for (std::size_t i = offset; i < offset + 4 && i < png.size(); ++i)
            value = value << 8 | static_cast<unsigned char>(png[i]);
        return value;
    };
    return {at(16), at(20)};
}

TEST(AssetGenerator, TheDesktopIconComesInTheThemesSizes) {
    for (unsigned side : {256u, 512u}) {
        const std::string folder = std::to_string(side) + "x" + std::to_string(side);
        const std::string png =
            readAll(fs::path(BRICKMOOR_ICONS_DIR) / folder / "apps/org.brickmoor.Brickmoor.png");
        EXPECT_EQ(pngSize(png), std::make_pair(side, side)) << folder;
    }
}

TEST(AssetGenerator, ASecondRunWritesTheSameBytes) {
    // The process id in the name keeps test programs running side by side out of each other's
    // output.
    const fs::path out = fs::temp_directory_path() / ("brickmoor_assetgen_" + std::to_string(::getpid()));
    const fs::path resources = out / "Resources";
    const fs::path icons = out / "icons";
    // Each path is quoted, so that a space in it doesn't split the argument when the shell reads
    // the command.
    const std::string cmd = std::string("\"") + BRICKMOOR_ASSETGEN + "\" --out \"" + resources.string() +
                            "\" --font \"" + BRICKMOOR_FONT_SOURCE + "\" --icons \"" + icons.string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int compared = 0;
    // Pairs each folder of the new run with the build's own, so that one loop covers both the
    // resources and the icons.
    for (const auto& [written, built] :
         {std::pair{resources, kRoot}, std::pair{icons, fs::path(BRICKMOOR_ICONS_DIR)}}) {
        for (const auto& entry : fs::recursive_directory_iterator(written)) {
            if (!entry.is_regular_file()) continue;
            // The path below the output folder, which leads to the file's counterpart in the build
            // tree.
            const fs::path rel = fs::relative(entry.path(), written);
            EXPECT_EQ(readAll(entry.path()), readAll(built / rel)) << rel << " differs between runs";
            ++compared;
        }
    }
    // Without this, a generator that wrote nothing would pass, as the loop would have nothing to
    // compare.
    EXPECT_GT(compared, 22);
    fs::remove_all(out);
}

}  // namespace
