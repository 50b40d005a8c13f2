// Sprite frames by name, filled from atlas plist files.
//
// The subset of the atlas plist read here: the top-level dictionary's "frames" dictionary maps each
// frame name to a dictionary with "frame" ("{{x,y},{w,h}}", pixels, origin top-left of the texture),
// "offset" ("{x,y}", y up), "rotated" (<true/> or <false/>: the picture is stored turned 90° clockwise)
// and "sourceSize" ("{w,h}", the untrimmed size). The alternative key names "textureRect",
// "spriteOffset", "textureRotated" and "spriteSourceSize" are read too. Of "metadata" only
// "textureFileName" is read: the texture file, relative to the plist's folder (when absent, the plist's
// own name with ".png"). Every other key is ignored. A frame is left out (logged) unless its rectangle
// lies inside the texture, its offset is within ±4096 pixels and its original size is at most 4096
// pixels larger than the rectangle on each side.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Loads every frame of the atlas (once per file); false, with a log line naming the file, when the
    // plist or its texture is missing or unreadable. Frames of the same name are replaced.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    // Parses plist text already in memory; textures resolve against textureFolder.
    bool addSpriteFramesWithData(const std::string& plistText, const std::string& textureFolder,
                                 const std::string& nameForLog);
    bool isSpriteFramesWithFileLoaded(const std::string& plistPath) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // The frame of that name; null, with a log line naming it, when there is none.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // The same without the log line, for callers that try several names.
    SpriteFrame* findSpriteFrame(const std::string& name) const;
    void removeSpriteFrames();

private:
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_set<std::string> loadedFiles_;
};

}  // namespace eng
