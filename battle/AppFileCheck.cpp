/*
 * Gathers the names of the files the game asks for and tries to load them, stopping at the first
 * that fails. GameFiles joins the toolkit's list with the battle's and with icon names taken from
 * the catalogue tables, so those tables must be loaded before it is called. FindProblem takes such
 * a list and loads the atlases first, because the frames are then looked up in the cache that the
 * atlases fill. The other kinds go through one shared helper, which is given a loader for each
 * kind.
 */
#include "battle/AppFileCheck.h"

#include <functional>
#include <set>
#include <vector>

#include "battle/BattleFiles.h"
#include "battle/ParticleLibrary.h"
#include "catalogue/GameMgr.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/text/Label.h"
#include "platform/AdsVideoOverlay.h"
#include "screens/PopupOption.h"
#include "ui/ToolkitFiles.h"

namespace {

using Loads = std::function<bool(const std::string& file)>;

// The file name goes into the title in brackets, so "a.png" gives "[a.png] File Error".
std::string fileError(const std::string& file) {
    return "[" + file + "] File Error";
}

// The first file of the list that does not load; a file is looked at once however often it is named.
std::optional<AppFileCheck::Problem> firstUnloadable(const std::vector<std::string>& files,
                                                     const Loads& loads) {
    std::set<std::string> seen;
    for (const std::string& file : files) {
        // For a name met before, insert reports false and the loader is not called again.
        if (!seen.insert(file).second || loads(file)) continue;
        // Asked only after a failed load, to tell a file that is absent from one that is there but
        // cannot be used.
        const bool exists = eng::FileUtils::getInstance()->isFileExist(file);
        return AppFileCheck::Problem{fileError(file),
                                     "[" + file + (exists ? "] is Not Readable" : "] is Missing")};
    }
    return std::nullopt;
}

bool loadsAtlas(const std::string& file) {
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    // An atlas that is already in the cache counts as loaded and is not read again.
    return cache->isSpriteFramesWithFileLoaded(file) || cache->addSpriteFramesWithFile(file);
}

bool loadsPicture(const std::string& file) {
    return eng::TextureCache::getInstance()->addImage(file) != nullptr;
}

// At a size the game's texts use, so that the glyph atlas it opens is one they share.
bool loadsFont(const std::string& file) {
    return eng::Label::createWithTTF("", file, 24) != nullptr;
}

bool loadsBitmapFont(const std::string& file) {
    return eng::Label::createWithBMFont(file, "") != nullptr;
}

// Without any audio device nothing is ever played, so only the file's presence can be asked for.
bool loadsSound(const std::string& file) {
    if (!eng::AudioEngine::lazyInit()) return eng::FileUtils::getInstance()->isFileExist(file);
    return eng::AudioEngine::preload(file);
}

}  // namespace

AppFiles AppFileCheck::GameFiles() {
    AppFiles files = toolkit::namedFiles();
    files.add(BattleFiles::Named());
    files.frames.push_back(PopupOption::kSoundIconOn);
    files.frames.push_back(PopupOption::kSoundIconOff);
    files.fonts.push_back(platform::AdsVideoOverlay::kFontFile);
    for (int goods : {GOODS_GOLD, GOODS_RUBY, GOODS_COIN})
        files.frames.push_back(GameMgr::GetResourcesPath(RESOURCES_GOODS, goods));
    for (const InfoAmmo* weapon : GameMgr::GetAmmoInfo())
        files.frames.push_back(GameMgr::GetResourcesPath(RESOURCES_AMMO, weapon->getIndex()));
    for (const InfoPart* part : GameMgr::GetPartInfo())
        files.frames.push_back(GameMgr::GetResourcesPath(RESOURCES_PART, part->getIndex()));
    return files;
}

std::optional<AppFileCheck::Problem> AppFileCheck::FindProblem(const AppFiles& files) {
    if (auto problem = firstUnloadable(files.atlases, loadsAtlas)) return problem;
    const eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    // A frame name does not tell which atlas should hold it, so the message names them all, as in
    // "[a.plist], [b.plist]".
    std::string sheets;
    for (const std::string& atlas : files.atlases)
        sheets += (sheets.empty() ? "[" : ", [") + atlas + "]";
    for (const std::string& frame : files.frames) {
        if (!frames->getSpriteFrameByName(frame))
            return Problem{fileError(frame), "[" + frame + "] is Missing in " + sheets};
    }
    // Wrapping the loaders in Loads gives the pairs one common type, which the braced list needs;
    // the pointers keep the file lists from being copied.
    for (const auto& [list, loads] :
         {std::pair{&files.pictures, Loads(loadsPicture)}, std::pair{&files.fonts, Loads(loadsFont)},
          std::pair{&files.bitmapFonts, Loads(loadsBitmapFont)}, std::pair{&files.sounds, Loads(loadsSound)},
          std::pair{&files.particles, Loads(ParticleLibrary::preload)}}) {
        if (auto problem = firstUnloadable(*list, loads)) return problem;
    }
    return std::nullopt;
}
