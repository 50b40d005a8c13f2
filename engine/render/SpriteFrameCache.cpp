/*
 * Loads plist atlases and keeps their sprite frames by name. addSpriteFramesWithFile reads the
 * text and passes it to addSpriteFramesWithData, which finds the texture, checks the numbers of
 * each entry and registers the frames that pass. Sprites then look them up by name. The frame map
 * and the set of loaded paths belong together: the set is what makes a repeated load return at
 * once.
 */
#include "engine/render/SpriteFrameCache.h"
#include "engine/base/Log.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"

namespace eng {

namespace {

// Held in a function so that it is built on first use, and as a pointer so that destroyInstance
// can empty it and a later getInstance can start afresh.
std::unique_ptr<SpriteFrameCache>& instance() {
    static std::unique_ptr<SpriteFrameCache> cache;
    return cache;
}

// Reads up to `count` finite numbers in order from a text such as "{{1,2},{3,4}}"; returns how many it
// found.
int readNumbers(const char* text, float* out, int count) {
    int found = 0;
    const char* p = text;
    while (*p && found < count) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            const float value = std::strtof(p, &end);
            // A lone sign or dot is no number; without this step the loop would stay on the same
            // character forever.
            if (end == p) {
                ++p;
                continue;
            }
            // An infinite or undefined number (strtof takes "inf", "nan" and overflows) ends the list.
            if (!std::isfinite(value)) return found;
            // Slots beyond the numbers found are not written, so callers see their own defaults
            // there.
            out[found++] = value;
            p = end;
        } else {
            ++p;
        }
    }
    return found;
}

// The value node following <key>name</key> in a plist dictionary; empty when absent.
pugi::xml_node dictValue(pugi::xml_node dict, const char* name) {
    // Keys and values alternate as siblings. Direct children alone are searched, so a key of the
    // same name in a nested dictionary does not match. An empty dict simply gives an empty result,
    // which lets lookups be chained.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key"))
        if (std::strcmp(key.child_value(), name) == 0) return key.next_sibling();
    return {};
}

pugi::xml_node dictValue(pugi::xml_node dict, const char* name, const char* alternative) {
    pugi::xml_node value = dictValue(dict, name);
    return value ? value : dictValue(dict, alternative);
}

// How far a trimmed frame may sit from its picture's centre, and how much larger than the frame its
// original picture may be on each side: far beyond any real atlas, small enough that no picture drawn
// from the frame can grow to an absurd size.
constexpr int kMaxPlacement = 4096;

// Whether the pixels a frame covers (turned, a rotated frame covers height × width) are inside the texture.
bool insideTexture(const float rect[4], bool rotated, const Texture& texture) {
    // A frame 40 wide and 30 high at (10, 20) reaches (50, 50) upright but (40, 60) when rotated.
    // Touching the texture's far edge is allowed.
    const float w = rotated ? rect[3] : rect[2];
    const float h = rotated ? rect[2] : rect[3];
    return rect[0] >= 0 && rect[1] >= 0 && rect[0] + w <= static_cast<float>(texture.getPixelsWide()) &&
           rect[1] + h <= static_cast<float>(texture.getPixelsHigh());
}

// A frame 100 wide may have an original width of up to 100 + 2 * 4096 = 8292. A source size of
// zero passes too, since SpriteFrame::create replaces it with the rect's size.
bool placementInRange(const float rect[4], const float offset[2], const float source[2]) {
    const float limit = static_cast<float>(kMaxPlacement);
    for (int i = 0; i < 2; ++i) {
        if (std::fabs(offset[i]) > limit) return false;
        if (source[i] < 0 || source[i] > rect[2 + i] + 2 * limit) return false;
    }
    return true;
}

// Keeps the trailing slash, so that a file name can be appended directly: "ui/hero.plist" gives
// "ui/". A path without a slash gives an empty folder.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!instance()) instance() = std::make_unique<SpriteFrameCache>();
    return instance().get();
}

// Pointers from an earlier getInstance are invalid after this. Sprites hold their own references
// to the frames they show.
void SpriteFrameCache::destroyInstance() {
    instance().reset();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    // Paths are compared as written, so two spellings of one file are loaded separately.
    if (loadedFiles_.count(plistPath)) return true;
    const std::string text = FileUtils::getInstance()->getStringFromFile(plistPath);
    if (text.empty()) {
        eng::logError("SpriteFrameCache: cannot read %s", plistPath.c_str());
        return false;
    }
    std::string folder = folderOf(plistPath);
    if (!addSpriteFramesWithData(text, folder, plistPath)) return false;
    // Recorded after success alone, so a failed load can be tried again.
    loadedFiles_.insert(plistPath);
    return true;
}

// An unreadable plist, a lack of frames or a missing texture fails the whole call before a frame
// is added. A bad entry after that is left out on its own, and the call still returns true.
bool SpriteFrameCache::addSpriteFramesWithData(const std::string& plistText, const std::string& textureFolder,
                                               const std::string& nameForLog) {
    pugi::xml_document doc;
    if (!doc.load_buffer(plistText.data(), plistText.size())) {
        eng::logError("SpriteFrameCache: %s is not a readable plist", nameForLog.c_str());
        return false;
    }
    const pugi::xml_node root = doc.child("plist").child("dict");
    const pugi::xml_node frames = dictValue(root, "frames");
    if (!root || !frames || std::strcmp(frames.name(), "dict") != 0) {
        eng::logError("SpriteFrameCache: %s has no frames dictionary", nameForLog.c_str());
        return false;
    }
    std::string textureName = dictValue(dictValue(root, "metadata"), "textureFileName").child_value();
    if (textureName.empty()) {
        // Without a name in the metadata the texture is taken to be the plist's namesake:
        // "ui/hero.plist" gives "hero.png". When there is no slash, npos + 1 wraps to 0 and the
        // whole name is used.
        std::string base = nameForLog.substr(nameForLog.find_last_of('/') + 1);
        const auto dot = base.find_last_of('.');
        textureName = (dot == std::string::npos ? base : base.substr(0, dot)) + ".png";
    }
    Texture* texture = TextureCache::getInstance()->addImage(textureFolder + textureName);
    if (!texture) {
        eng::logError("SpriteFrameCache: texture of %s is missing", nameForLog.c_str());
        return false;
    }

    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        const pugi::xml_node entry = key.next_sibling();
        // An entry that is not a dictionary is skipped without a log message.
        if (std::strcmp(entry.name(), "dict") != 0) continue;
        float rect[4] = {0, 0, 0, 0};
        // All four numbers and a positive size are required. Offset and source size below are
        // optional and stay zero when absent.
        if (readNumbers(dictValue(entry, "frame", "textureRect").child_value(), rect, 4) != 4 ||
            rect[2] <= 0 || rect[3] <= 0) {
            eng::logError("SpriteFrameCache: frame %s in %s has no rectangle", key.child_value(),
                          nameForLog.c_str());
            continue;
        }
        float offset[2] = {0, 0};
        readNumbers(dictValue(entry, "offset", "spriteOffset").child_value(), offset, 2);
        float source[2] = {0, 0};
        readNumbers(dictValue(entry, "sourceSize", "spriteSourceSize").child_value(), source, 2);
        // A plist boolean is an empty element, <true/> or <false/>, so the element's name is
        // compared and not its text. An absent key has an empty name and means upright.
        const bool rotated = std::strcmp(dictValue(entry, "rotated", "textureRotated").name(), "true") == 0;
        if (!insideTexture(rect, rotated, *texture)) {
            eng::logError(
                "SpriteFrameCache: frame %s in %s does not lie inside its %dx%d texture; it is left out",
                key.child_value(), nameForLog.c_str(), texture->getPixelsWide(), texture->getPixelsHigh());
            continue;
        }
        if (!placementInRange(rect, offset, source)) {
            eng::logError(
                "SpriteFrameCache: frame %s in %s is placed more than %d pixels from its picture "
                "(offset or original size); it is left out",
                key.child_value(), nameForLog.c_str(), kMaxPlacement);
            continue;
        }
        // A frame whose name is already in the cache replaces the earlier one, even if that came
        // from another plist.
        addSpriteFrame(SpriteFrame::create(texture, Rect(rect[0], rect[1], rect[2], rect[3]), rotated,
                                           Vec2(offset[0], offset[1]), Size(source[0], source[1])),
                       key.child_value());
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plistPath) const {
    return loadedFiles_.count(plistPath) != 0;
}

// Null is ignored. A replaced frame lives on while a sprite still holds it, and that sprite keeps
// showing the old picture.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) frames_[name] = frame;
}

// Logs a miss, while findSpriteFrame stays silent and suits callers that merely test for a name.
// The pointer is borrowed from the cache, so keep a reference if it must outlast removal or
// replacement.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    SpriteFrame* frame = findSpriteFrame(name);
    if (!frame) eng::logError("SpriteFrameCache: no sprite frame named %s", name.c_str());
    return frame;
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

// Both are cleared together: with a path left in loadedFiles_, addSpriteFramesWithFile would
// report success without bringing the frames back.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    loadedFiles_.clear();
}

}  // namespace eng
