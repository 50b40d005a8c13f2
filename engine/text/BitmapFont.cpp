/*
 * Turns a text .fnt file and its page pictures into a shared font that gives out glyph rectangles,
 * advances and kernings. getOrCreate looks in a cache keyed by the resolved path; on a miss, parse
 * fills a Description, the pages are loaded as textures, entries that fail the range checks are
 * removed, and the remaining chars become Glyph records. The order matters: the removal needs the
 * loaded page sizes, and the glyphs are built from what it leaves. A font enters the cache only
 * when every step has succeeded, so a failed load is tried again at the next call.
 */
#include "engine/text/BitmapFont.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"

namespace eng {

namespace {

// One line's "key=value" pairs; values may be quoted and then hold spaces.
std::map<std::string, std::string> readPairs(const std::string& line, std::size_t from) {
    // A word without "=" is dropped, and when a key is repeated the later value wins.
    std::map<std::string, std::string> pairs;
    std::size_t i = from;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t')
            ++i;
        const std::string key = line.substr(keyStart, i - keyStart);
        if (i >= n || line[i] != '=') {
            if (key.empty()) ++i;
            continue;
        }
        ++i;
        std::string value;
        // A quoted value runs to the next quote, so face="My Font" size=32 gives face the text My
        // Font; without a closing quote it takes the rest of the line.
        if (i < n && line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? n : close;
            value = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            // Stopping at a carriage return keeps it out of the last value of a line that ends in
            // CR LF.
            const std::size_t valueStart = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        pairs[key] = value;
    }
    return pairs;
}

// Numbers beyond an int are read as the nearest int, so no later check is fooled by a wrapped value.
int intOf(const std::map<std::string, std::string>& pairs, const char* key, int fallback = 0) {
    // The fallback covers only an absent key: a value that does not start with a number is read as
    // 0.
    auto it = pairs.find(key);
    if (it == pairs.end()) return fallback;
    const long value = std::strtol(it->second.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// How far a glyph may sit from the pen, and a pen move (advance, kerning, line), may go: far beyond any
// real font, small enough that nothing drawn from the file grows to an absurd size.
constexpr int kMaxMetric = 4096;

// Both limits are included, so 4096 and -4096 pass and 4097 does not.
bool withinMetric(int value) {
    return value >= -kMaxMetric && value <= kMaxMetric;
}

// A char without area passes whatever its position, so a space that has only an advance is kept.
bool insidePage(const BitmapFont::CharInfo& info, const Texture& page) {
    if (info.width == 0 || info.height == 0) return true;  // draws nothing
    // The sums are made in 64 bits because x and width come straight from the file: x = 2147483647
    // with width 1 would overflow an int and could slip past the comparison.
    const long long right = static_cast<long long>(info.x) + info.width;
    const long long bottom = static_cast<long long>(info.y) + info.height;
    return info.x >= 0 && info.y >= 0 && right <= page.getPixelsWide() && bottom <= page.getPixelsHigh();
}

// Removes the chars that lie outside their page or sit or move the pen too far, and the kernings that
// move it too far; returns how many were removed.
int leaveOutUnsafeEntries(BitmapFont::Description& description, const std::vector<RefPtr<Texture>>& pages) {
    // Indexing by info.page relies on parse having checked it against the page count, and on
    // getOrCreate having loaded one texture for each page before this runs.
    const auto unsafe = [&](const BitmapFont::CharInfo& info) {
        return !insidePage(info, *pages[static_cast<std::size_t>(info.page)]) ||
               !withinMetric(info.xOffset) || !withinMetric(info.yOffset) || !withinMetric(info.xAdvance);
    };
    const std::size_t entries = description.chars.size() + description.kernings.size();
    std::erase_if(description.chars, [&](const auto& entry) { return unsafe(entry.second); });
    std::erase_if(description.kernings, [](const auto& entry) { return !withinMetric(entry.second); });
    return static_cast<int>(entries - description.chars.size() - description.kernings.size());
}

// The slash is kept so that a page name can simply be appended: "fonts/a.fnt" gives "fonts/", and
// "a.fnt" gives an empty text.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Keyed by full path, so different names that resolve to the same file share one font.
std::map<std::string, RefPtr<BitmapFont>>& fontCache() {
    // Never destroyed: fonts hold textures that must not outlive the video subsystem at exit.
    static auto* cache = new std::map<std::string, RefPtr<BitmapFont>>();
    return *cache;
}

// Limits the page list that parse allocates from a count given in the file.
constexpr int kMaxPages = 256;

}  // namespace

// Works line by line, choosing by the first word and ignoring unknown ones. The output is reset
// first, and on false it may be left partly filled.
bool BitmapFont::parse(const std::string& text, Description& out) {
    out = Description();
    bool haveCommon = false;
    int pageCount = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t tagEnd = line.find_first_of(" \t\r");
        const std::string tag = line.substr(0, tagEnd);
        const auto pairs = readPairs(line, tagEnd == std::string::npos ? line.size() : tagEnd);
        if (tag == "info") {
            auto face = pairs.find("face");
            if (face != pairs.end()) out.face = face->second;
            out.size = intOf(pairs, "size");
        } else if (tag == "common") {
            haveCommon = true;
            out.lineHeight = intOf(pairs, "lineHeight");
            out.base = intOf(pairs, "base");
            out.scaleW = intOf(pairs, "scaleW");
            out.scaleH = intOf(pairs, "scaleH");
            pageCount = intOf(pairs, "pages", 1);
            if (pageCount < 1 || pageCount > kMaxPages) return false;
            // One empty name per page; a name still empty at the end reveals a page that no line
            // described. Page lines index this list, which is why they are refused before the
            // common line.
            out.pages.assign(static_cast<std::size_t>(pageCount), std::string());
        } else if (tag == "page") {
            const int id = intOf(pairs, "id", -1);
            auto file = pairs.find("file");
            if (!haveCommon || id < 0 || id >= pageCount || file == pairs.end()) return false;
            out.pages[static_cast<std::size_t>(id)] = file->second;
        } else if (tag == "char") {
            const int id = intOf(pairs, "id", -1);
            // An id outside the Unicode range, or none at all, costs only this char and not the
            // whole font.
            if (id < 0 || id > 0x10FFFF) continue;
            CharInfo info;
            info.x = intOf(pairs, "x");
            info.y = intOf(pairs, "y");
            info.width = intOf(pairs, "width");
            info.height = intOf(pairs, "height");
            info.xOffset = intOf(pairs, "xoffset");
            info.yOffset = intOf(pairs, "yoffset");
            info.xAdvance = intOf(pairs, "xadvance");
            info.page = intOf(pairs, "page");
            // Before the common line pageCount is still 0, so a char placed ahead of it fails here
            // too. Refusing negative sizes lets insidePage test only the right and bottom sums.
            if (info.page < 0 || info.page >= pageCount || info.width < 0 || info.height < 0) return false;
            out.chars[static_cast<char32_t>(id)] = info;
        } else if (tag == "kerning") {
            const int first = intOf(pairs, "first", -1);
            const int second = intOf(pairs, "second", -1);
            if (first < 0 || second < 0) continue;
            // The pair is packed into one 64-bit key, the first character in the upper half: 65
            // and 86 give 65 * 4294967296 + 86 = 279172874326. getKerning must pack it the same
            // way.
            out.kernings[(static_cast<std::uint64_t>(first) << 32) | static_cast<std::uint32_t>(second)] =
                intOf(pairs, "amount");
        }
    }
    if (!haveCommon || out.chars.empty()) return false;
    for (const std::string& page : out.pages)
        if (page.empty()) return false;
    return true;
}

BitmapFont* BitmapFont::getOrCreate(const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fntFile);
    auto& cache = fontCache();
    auto it = cache.find(path);
    if (it != cache.end()) return it->second.get();

    if (!files->isFileExist(fntFile)) {
        eng::logError("BitmapFont: font file \"%s\" not found", fntFile.c_str());
        return nullptr;
    }
    // The RefPtr becomes the only owner once the creating reference is released, so each early
    // return below also frees the half-built font.
    RefPtr<BitmapFont> font;
    {
        auto* created = new BitmapFont();
        font.reset(created);
        created->release();
    }
    if (!parse(files->getStringFromFile(fntFile), font->description_)) {
        eng::logError("BitmapFont: \"%s\" is not a readable text .fnt file", fntFile.c_str());
        return nullptr;
    }
    // Pages are named relative to the .fnt file; resolved like it, through the resource root.
    const std::string folder = directoryOf(fntFile);
    for (const std::string& page : font->description_.pages) {
        Texture* texture = TextureCache::getInstance()->addImage(folder + page);
        if (!texture) {
            eng::logError("BitmapFont: page \"%s\" of \"%s\" cannot be loaded", page.c_str(),
                          fntFile.c_str());
            return nullptr;
        }
        // Pages are appended in id order and one failure abandons the font, so an index in pages_
        // equals the page id that the chars use.
        font->pages_.emplace_back(texture);
    }
    Description& description = font->description_;
    // These two values place every line of text, so a bad one rejects the font, while a bad char
    // or kerning is merely dropped.
    if (!withinMetric(description.lineHeight) || !withinMetric(description.base)) {
        eng::logError("BitmapFont: the line height or base of \"%s\" is beyond %d pixels", fntFile.c_str(),
                      kMaxMetric);
        return nullptr;
    }
    if (const int leftOut = leaveOutUnsafeEntries(description, font->pages_))
        eng::logError(
            "BitmapFont: %d chars or kernings of \"%s\" lie outside their page or reach beyond %d "
            "pixels; they are left out",
            leftOut, fntFile.c_str(), kMaxMetric);
    for (const auto& [id, info] : font->description_.chars) {
        // A char without area keeps its default fill and only moves the pen.
        Glyph glyph;
        glyph.advance = static_cast<float>(info.xAdvance);
        if (info.width > 0 && info.height > 0) {
            glyph.fill.page = info.page;
            glyph.fill.x = info.x, glyph.fill.y = info.y;
            glyph.fill.w = info.width, glyph.fill.h = info.height;
            glyph.fill.left = static_cast<float>(info.xOffset);
            // The file measures yoffset down from the line's top, while top counts up from the
            // baseline: base 26 and yoffset 5 put the glyph's top edge 21 pixels above the
            // baseline.
            glyph.fill.top = static_cast<float>(font->description_.base - info.yOffset);
        }
        font->glyphs_.emplace(id, glyph);
    }
    cache.emplace(path, font);
    return font.get();
}

void BitmapFont::purgeCache() {
    // Drops only the cache's references: a font held elsewhere lives on, but a bare pointer from
    // getOrCreate that nobody retained dangles afterwards.
    fontCache().clear();
}

float BitmapFont::getNativeSize() const {
    // Some tools write the size negated; any int, the most negative included, is read as its magnitude.
    const float size = std::fabs(static_cast<float>(description_.size));
    // A size of -32 gives 32. A size of 0, also the result when the file states none, gives the
    // line height, or 0 if that is negative.
    return size > 0 ? size : static_cast<float>(std::max(0, description_.lineHeight));
}

const Glyph& BitmapFont::getGlyph(char32_t c) {
    auto it = glyphs_.find(c);
    // A character the font lacks gets the shared empty glyph, and nothing is added to the map.
    return it == glyphs_.end() ? missing_ : it->second;
}

float BitmapFont::getKerning(char32_t previous, char32_t c) {
    auto it = description_.kernings.find((static_cast<std::uint64_t>(previous) << 32) | c);
    return it == description_.kernings.end() ? 0.0f : static_cast<float>(it->second);
}

Texture* BitmapFont::getPage(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= pages_.size()) return nullptr;
    return pages_[static_cast<std::size_t>(index)].get();
}

}  // namespace eng
