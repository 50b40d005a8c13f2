// assetgen: draws the game's pictures, bitmap font and sounds into a Resources/ tree, and the desktop
// icon into an icon theme's folder.
//   assetgen --out DIR --font TTF [--font-license FILE] [--contact-sheet PNG] [--icons DIR]
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/assetgen/AppIcon.h"
#include "tools/assetgen/AtlasPacker.h"
#include "tools/assetgen/BitmapFont.h"
#include "tools/assetgen/ContactSheet.h"
#include "tools/assetgen/FieldPictures.h"
#include "tools/assetgen/FontFace.h"
#include "tools/assetgen/MusicLoop.h"
#include "tools/assetgen/ParticleTextures.h"
#include "tools/assetgen/Pictures.h"
#include "tools/assetgen/SoundBank.h"

namespace fs = std::filesystem;

namespace {

// The icon's name in the theme, the one the desktop entry and the AppStream metainfo give.
constexpr const char* kAppIconName = "org.brickmoor.Brickmoor";

// An empty string means the option was not given, and the rest of the program tests for that to
// decide which outputs to write.
struct Options {
    std::string out, font, fontLicense, contactSheet, icons;
};

// Each recognised flag takes the argument after it, whatever that looks like, and a repeated flag
// keeps its last value. A flag at the very end has no value, so it falls through to the final else
// and is refused like an unknown one.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--out" && hasValue)
            o.out = argv[++i];
        else if (a == "--font" && hasValue)
            o.font = argv[++i];
        else if (a == "--font-license" && hasValue)
            o.fontLicense = argv[++i];
        else if (a == "--contact-sheet" && hasValue)
            o.contactSheet = argv[++i];
        else if (a == "--icons" && hasValue)
            o.icons = argv[++i];
        else
            return false;
    }
    // The font is needed for every run, and --icons alone is not enough: either a tree or a
    // contact sheet must be asked for.
    return !o.font.empty() && (!o.out.empty() || !o.contactSheet.empty());
}

bool copyFile(const std::string& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        std::fprintf(stderr, "assetgen: cannot copy %s to %s: %s\n", from.c_str(), to.c_str(),
                     ec.message().c_str());
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: assetgen --out DIR --font TTF [--font-license FILE] [--contact-sheet PNG] "
                     "[--icons DIR]\n");
        return 2;
    }
    FontFace font;
    if (!font.load(opt.font)) return 1;

    FrameList frames;
    drawUiPictures(frames, font);
    drawGoodsIcons(frames);
    drawWeaponIcons(frames);
    drawPartIcons(frames);
    drawEnemies(frames);
    AtlasPacker atlas;
    // Packing needs the complete list, so it follows the calls that are handed frames. A failure
    // here or in the font steps ends the run before any file is written.
    if (!atlas.pack(frames, 2048, 2048)) return 1;
    auto backdrop = drawFieldBackdrop();
    auto ground = drawFieldGround();
    BitmapFont damageFont;
    if (!damageFont.build(font)) return 1;

    // Each step below runs only while ok is still true, so the first failure skips all later
    // writes, but files already written stay on disk.
    bool ok = true;
    if (!opt.out.empty()) {
        const fs::path root(opt.out);
        std::error_code ec;
        for (const char* dir : {"res/particle", "fonts", "sound"})
            fs::create_directories(root / dir, ec);
        ok = ok && atlas.writeTexture((root / "res/ui.png").string());
        // The plist names the texture by its bare file name, since both lie side by side in res.
        ok = ok && atlas.writePlist((root / "res/ui.plist").string(), "ui.png");
        ok = ok && backdrop->writePng((root / "res/field_bg2.png").string());
        ok = ok && ground->writePng((root / "res/field_bg.png").string());
        ok = ok && writeParticleTextures((root / "res/particle").string());
        ok = ok && damageFont.write((root / "fonts").string(), "dmg_font");
        ok = ok && copyFile(opt.font, root / "fonts/SeoulNamsanB.ttf");
        if (!opt.fontLicense.empty())
            ok = ok && copyFile(opt.fontLicense, root / "fonts/SeoulNamsanB-LICENSE.txt");
        ok = ok && writeSounds((root / "sound").string());
        ok = ok && writeMusic((root / "sound").string());
    }
    if (!opt.icons.empty()) ok = ok && writeAppIcons(opt.icons, kAppIconName);
    if (!opt.contactSheet.empty()) {
        // The sheet is built from the pictures in memory, so it works without --out. The input
        // holds plain pointers; the frames, the two field pictures and the sample stay owned here
        // until the call returns.
        auto sample = damageFont.sample("+1,234 -56.7K 99% 8/10 ABCXYZ");
        ok = ok &&
             writeContactSheet(ContactSheetInput{&frames, backdrop.get(), ground.get(), sample.get(), &font},
                               opt.contactSheet);
    }
    return ok ? 0 : 1;
}
