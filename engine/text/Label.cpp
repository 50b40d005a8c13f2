/*
 * Turns a string and a font into textured triangles, and on request into letter nodes that can be
 * changed one by one. Setters that affect glyphs or positions end in relayout(), which refetches
 * the glyphs, has TextLayout place the pens and sets the content size; setters that affect only
 * colour just mark the vertices dirty. draw() rebuilds the vertices when something they were built
 * from has changed, then transforms a copy and submits it in runs of one page each. Glyphs, pens,
 * colours and letters share one index, the position of the code point in the decoded text. Metrics
 * and quads stay in font pixels and are multiplied by scale_ where they are used.
 */
#include "engine/text/Label.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/services/FileUtils.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/LabelLetter.h"

namespace eng {

namespace {

// Treats 255 as one: 255 leaves the other factor unchanged, and 128 with 128 gives 16384 / 255 =
// 64, rounded down. The product is computed as int, so it cannot overflow the byte.
std::uint8_t mul(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(a * b / 255);
}

Color3B mul(Color3B a, Color3B b) {
    return {mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b)};
}

// Glyphs are rasterised at whole pixel sizes, within what one atlas page can hold.
int pixelSizeFor(float fontSize) {
    if (!(fontSize >= 1)) return 1;  // also NaN
    // A size of 23.6 gives 24 pixels and 1500 gives 1000; setTTFConfig() makes up the difference
    // through scale_.
    return static_cast<int>(std::lround(std::clamp(fontSize, 1.0f, 1000.0f)));
}

}  // namespace

// The font comes first because a failure there discards the label. The string comes last, so the
// relayouts caused by the dimensions and the alignment still run over no characters.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label();
    if (!label->init() || !label->setTTFConfig(fontFile, fontSize)) {
        label->release();
        return nullptr;
    }
    label->setDimensions(dimensions.width, dimensions.height);
    label->setAlignment(hAlignment, vAlignment);
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               float maxLineWidth) {
    auto* label = new Label();
    if (!label->init() || !label->setBMFontFilePath(fntFile)) {
        label->release();
        return nullptr;
    }
    label->setAlignment(hAlignment, TextVAlignment::TOP);
    label->setMaxLineWidth(maxLineWidth);
    label->setString(text);
    label->autorelease();
    return label;
}

Label::Label() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Letters are child nodes, and rebuildVertices() reads their displayed opacity, so the label's
    // own fading has to cascade to them.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

Label::~Label() = default;

bool Label::init() {
    return Node::init();
}

// Members are assigned only after the atlas has been obtained, so a false return leaves the
// previous font and layout in place.
bool Label::setTTFConfig(const std::string& fontFile, float fontSize) {
    FileUtils* files = FileUtils::getInstance();
    if (fontFile.empty() || !files->isFileExist(fontFile)) {
        eng::logError("Label: font file \"%s\" not found", fontFile.c_str());
        return false;
    }
    const int pixelSize = pixelSizeFor(fontSize);
    FontAtlas* atlas = FontAtlas::getOrCreate(files->fullPathForFilename(fontFile), pixelSize, outlineWidth_);
    if (!atlas) return false;
    font_.reset(atlas);
    bitmapFont_ = false;
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    // Brings the whole-pixel atlas back to the requested size: 23.6 over 24 pixels is about 0.983,
    // and 1500 over the capped 1000 is 1.5. Zero, negative, infinite and NaN sizes draw unscaled.
    scale_ = fontSize > 0 && std::isfinite(fontSize) ? fontSize / static_cast<float>(pixelSize) : 1.0f;
    relayout();
    return true;
}

// Starts at the font's native size with scale 1, so a size set earlier is lost and setBMFontSize()
// has to follow this call.
bool Label::setBMFontFilePath(const std::string& fntFile) {
    BitmapFont* font = BitmapFont::getOrCreate(fntFile);
    if (!font) return false;
    font_.reset(font);
    bitmapFont_ = true;
    fontFile_ = fntFile;
    fontSize_ = font->getNativeSize();
    scale_ = 1;
    relayout();
    return true;
}

void Label::setBMFontSize(float size) {
    if (!bitmapFont_ || size <= 0 || size == fontSize_) return;
    fontSize_ = size;
    // A font that gives neither a size nor a line height cannot be scaled: it draws as made.
    const float native = static_cast<BitmapFont*>(font_.get())->getNativeSize();
    // A font made at 32 and asked for 48 is drawn at 1.5 times its pixels; the pages themselves do
    // not change.
    scale_ = native > 0 ? size / native : 1.0f;
    relayout();
}

// A changed text drops the character colours, since their indices belonged to the old characters;
// set them after the string. Setting the same text again returns early and keeps them.
void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    characterColors_.clear();
    chars_ = TextLayout::decodeUtf8(text);
    relayout();
}

// Colours match characters by code point, not by byte. A list shorter than the text leaves the
// remaining characters in the label's colour.
void Label::setCharacterColors(std::vector<Color3B> colors) {
    characterColors_ = std::move(colors);
    verticesDirty_ = true;
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    verticesDirty_ = true;
}

// A new colour only needs new vertices, but a new width needs another atlas, because outlines are
// rasterised into the pages. With a bitmap font, or before a font is set, the width is just stored
// and setTTFConfig() uses it later.
void Label::enableOutline(const Color4B& color, int width) {
    width = std::max(0, width);
    if (!(color == outlineColor_)) {
        outlineColor_ = color;
        verticesDirty_ = true;
    }
    if (width == outlineWidth_) return;
    outlineWidth_ = width;
    if (font_ && !bitmapFont_) {
        const int pixelSize = pixelSizeFor(fontSize_);
        FontAtlas* atlas = FontAtlas::getOrCreate(FileUtils::getInstance()->fullPathForFilename(fontFile_),
                                                  pixelSize, width);
        if (atlas) font_.reset(atlas);
        // The stored glyphs hold rectangles in the old atlas's pages, so they must be fetched
        // again from the new one.
        relayout();
    }
}

// Zero, which negative values become, leaves that side to be fitted to the text.
void Label::setDimensions(float width, float height) {
    const Size dimensions(std::max(0.0f, width), std::max(0.0f, height));
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    relayout();
}

// This limit counts only while the width in dimensions_ is zero; relayout() prefers the fixed
// width.
void Label::setMaxLineWidth(float width) {
    width = std::max(0.0f, width);
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    relayout();
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == hAlignment_ && vAlignment == vAlignment_) return;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    relayout();
}

void Label::setLineSpacing(float spacing) {
    if (spacing == lineSpacing_) return;
    lineSpacing_ = spacing;
    relayout();
}

float Label::getLineHeight() const {
    return font_ ? font_->getLineHeight() * scale_ : 0.0f;
}

void Label::relayout() {
    verticesDirty_ = true;
    // Without a font nothing is laid out, but chars_ is kept, so a string set first appears once a
    // font arrives.
    const std::size_t n = font_ ? chars_.size() : 0;
    glyphs_.resize(n);
    std::vector<float> advances(n), kerning(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Copied, because the returned reference is valid only until the next getGlyph() call.
        glyphs_[i] = font_->getGlyph(chars_[i]);
        advances[i] = glyphs_[i].advance * scale_;
        // Entry i is the adjustment between characters i - 1 and i, so the first one stays zero.
        if (i > 0) kerning[i] = font_->getKerning(chars_[i - 1], chars_[i]) * scale_;
    }
    TextLayout::Params params;
    params.wrapWidth = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    params.lineHeight = font_ ? font_->getLineHeight() * scale_ : 0;
    params.ascent = font_ ? font_->getAscent() * scale_ : 0;
    params.lineSpacing = lineSpacing_;
    params.hAlignment = hAlignment_;
    params.vAlignment = vAlignment_;
    params.box = dimensions_;
    TextLayout::Result result = TextLayout::layout(chars_.substr(0, n), advances, kerning, params);

    // An outline reaches past the text's extent: a fitted box leaves room for it on every side.
    const float margin = (!bitmapFont_ && n > 0) ? static_cast<float>(outlineWidth_) * scale_ : 0.0f;
    // With an outline of 2 at scale 1, a fitted width of 100 becomes 104 and the pens move right
    // by 2. A fixed width keeps its size and its pens.
    if (margin > 0 && dimensions_.width <= 0) {
        result.size.width += 2 * margin;
        for (Vec2& pen : result.pens)
            pen.x += margin;
    }
    if (margin > 0 && dimensions_.height <= 0) {
        result.size.height += 2 * margin;
        for (Vec2& pen : result.pens)
            pen.y += margin;
    }
    pens_ = std::move(result.pens);
    lineCount_ = static_cast<int>(result.lineWidths.size());
    setContentSize(result.size);
    // Must follow the new glyphs_ and pens_, from which the letters take their size and position.
    if (lettersMade_) placeLetters();
}

// Gives the left edge of the character at the index, or the end of the last one for an index past
// the text: with pens at 0, 10 and 20 and a last advance of 8, index 3 gives 28.
float Label::getCaretX(int index) const {
    if (pens_.empty()) return 0;
    if (index <= 0) return pens_.front().x;
    const auto i = static_cast<std::size_t>(index);
    if (i < pens_.size()) return pens_[i].x;
    return pens_.back().x + glyphs_.back().advance * scale_;
}

// Null for an index out of range and also for a character without a picture, such as a space. The
// first valid call creates the letters of the whole text, and from then on the label rebuilds its
// vertices on each draw.
LabelLetter* Label::getLetter(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= glyphs_.size()) return nullptr;
    if (!lettersMade_) {
        lettersMade_ = true;
        placeLetters();
    }
    return letters_[static_cast<std::size_t>(index)].get();
}

void Label::placeLetters() {
    const std::size_t n = glyphs_.size();
    // Surplus letters must leave the node tree before the resize drops the label's references to
    // them. Letters that now have another parent are left there.
    for (std::size_t i = n; i < letters_.size(); ++i)
        if (letters_[i] && letters_[i]->getParent() == this) letters_[i]->removeFromParent();
    letters_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const GlyphQuad& fill = glyphs_[i].fill;
        RefPtr<LabelLetter>& letter = letters_[i];
        if (fill.page < 0) {
            if (letter && letter->getParent() == this) letter->removeFromParent();
            letter.reset();
            continue;
        }
        // Existing letters are reused, so a pointer from getLetter() can outlast a relayout and
        // then stand for a different character. One taken out of the label is replaced by a new
        // node.
        if (!letter || letter->getParent() != this) {
            letter.reset(LabelLetter::create());
            addChild(letter.get());
        }
        letter->resetLooks();
        if (i < characterColors_.size()) letter->setLabelColor(characterColors_[i]);
        const Size size(static_cast<float>(fill.w) * scale_, static_cast<float>(fill.h) * scale_);
        // The top is measured upwards from the baseline: a top of 20 with a height of 24 puts the
        // bottom 4 font pixels below it.
        const Vec2 bottomLeft = pens_[i] + Vec2(fill.left, fill.top - static_cast<float>(fill.h)) * scale_;
        letter->setAnchorPoint(Vec2(0.5f, 0.5f));
        letter->setContentSize(size);
        // The anchor is the centre, so the position is the bottom-left plus half the size, and
        // scaling or rotating a letter turns about its middle.
        letter->setPosition(bottomLeft + Vec2(size.width / 2, size.height / 2));
    }
}

// Adds two triangles to the last run, so the caller must have pushed a run for this quad's page. A
// page without a usable texture adds nothing.
void Label::appendQuad(const GlyphQuad& quad, Vec2 letterOrigin, const AffineTransform* letterTransform,
                       Color4B color) {
    const Texture* page = font_->getPage(quad.page);
    if (!page || page->getPixelsWide() <= 0 || page->getPixelsHigh() <= 0) return;
    const float tw = static_cast<float>(page->getPixelsWide());
    const float th = static_cast<float>(page->getPixelsHigh());
    // In floats: an int sum of a position and a size could overflow.
    const float x = static_cast<float>(quad.x), y = static_cast<float>(quad.y);
    const float u0 = x / tw, u1 = (x + static_cast<float>(quad.w)) / tw;
    const float v0 = y / th, v1 = (y + static_cast<float>(quad.h)) / th;
    // letterOrigin: where the quad's bottom-left lies in the letter's space (or the label's, without one).
    const float w = static_cast<float>(quad.w) * scale_, h = static_cast<float>(quad.h) * scale_;
    Vec2 corners[4] = {letterOrigin, letterOrigin + Vec2(w, 0), letterOrigin + Vec2(0, h),
                       letterOrigin + Vec2(w, h)};
    if (letterTransform)
        for (Vec2& corner : corners)
            corner = letterTransform->apply(corner);
    // Corners go bottom-left, bottom-right, top-left, top-right. Page rows count downwards while
    // the label's y points up, so the bottom corners take the larger v1.
    const Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
    // Indices count from the run's first vertex, because draw() passes a pointer to that vertex.
    // The second quad of a run has base 4 and indices 4, 5, 6, 6, 5, 7.
    const int base = static_cast<int>(vertices_.size() - runs_.back().firstVertex);
    for (int k = 0; k < 4; ++k)
        vertices_.push_back(Vertex{corners[k], color, uv[k]});
    for (int k : {0, 1, 2, 2, 1, 3})
        indices_.push_back(base + k);
    runs_.back().vertexCount += 4;
    runs_.back().indexCount += 6;
}

// Needs a font, which draw() checks first. The built values recorded here are what draw() compares
// to decide whether the vertices are still current.
void Label::rebuildVertices() {
    vertices_.clear();
    indices_.clear();
    runs_.clear();
    const Color3B labelColor = getDisplayedColor();
    const Node* parent = getParent();
    const Color3B tint =
        parent && parent->isCascadeColorEnabled() ? parent->getDisplayedColor() : Color3B::WHITE;
    const std::uint8_t opacity = getDisplayedOpacity();
    builtColor_ = labelColor;
    builtTint_ = tint;
    builtOpacity_ = opacity;
    // Another label sharing the atlas can make a page grow: x = 64 is u = 0.25 on a page 256 wide
    // but 0.125 on one 512 wide, so the vertices must be rebuilt.
    builtGeneration_ = font_->getGeneration();
    verticesDirty_ = false;

    int lastPage = -1;
    for (const Glyph& glyph : glyphs_)
        lastPage = std::max({lastPage, glyph.fill.page, glyph.outline.page});
    const bool outlined = !bitmapFont_ && outlineWidth_ > 0;
    // All outlines go before all fills, so that one character's outline cannot cover its
    // neighbour's fill. Within a pass, each page gets its own run because a draw call takes one
    // texture.
    for (int pass = outlined ? 0 : 1; pass < 2; ++pass) {
        const bool fillPass = pass == 1;
        for (int page = 0; page <= lastPage; ++page) {
            runs_.push_back(Run{page, vertices_.size(), 0, indices_.size(), 0});
            for (std::size_t i = 0; i < glyphs_.size(); ++i) {
                const Glyph& glyph = glyphs_[i];
                const GlyphQuad& quad = fillPass ? glyph.fill : glyph.outline;
                if (quad.page != page || glyph.fill.page < 0) continue;
                LabelLetter* letter = lettersMade_ ? letters_[i].get() : nullptr;
                // A letter moved out of the label no longer controls its character, which is drawn
                // at its laid-out place as if it had no letter.
                if (letter && letter->getParent() != this) letter = nullptr;
                if (letter && !letter->isVisible()) continue;
                const std::uint8_t shown = letter ? letter->getDisplayedOpacity() : opacity;
                Color4B color;
                if (fillPass) {
                    // A letter's own colour wins over the character colour, and that over the
                    // label's. The first two are multiplied by the parent's tint here; labelColor
                    // is already the displayed colour.
                    const Color3B base = letter && letter->hasOwnColor() ? mul(letter->getColor(), tint)
                                         : i < characterColors_.size()   ? mul(characterColors_[i], tint)
                                                                         : labelColor;
                    color = Color4B(mul(base, textColor_.rgb()), mul(textColor_.a, shown));
                } else {
                    // The outline takes the parent's tint but not the label's own colour, so
                    // colouring the label changes only the fill.
                    color = Color4B(mul(outlineColor_.rgb(), tint), mul(outlineColor_.a, shown));
                }
                // Quads are placed relative to the fill's bottom-left, which is the letter's origin.
                const GlyphQuad& fill = glyph.fill;
                // Zero in the fill pass. If the fill starts 1 pixel right of the pen and the
                // outline 1 pixel left of it, the outline is shifted by -2 times the scale.
                const Vec2 offset = Vec2(quad.left - fill.left, (quad.top - static_cast<float>(quad.h)) -
                                                                    (fill.top - static_cast<float>(fill.h))) *
                                    scale_;
                if (letter) {
                    const AffineTransform t = letter->getNodeToParentTransform();
                    appendQuad(quad, offset, &t, color);
                } else {
                    const Vec2 fillOrigin =
                        pens_[i] + Vec2(fill.left, fill.top - static_cast<float>(fill.h)) * scale_;
                    appendQuad(quad, fillOrigin + offset, nullptr, color);
                }
            }
            // An empty run added no vertices or indices, so dropping it leaves the offsets of the
            // next one correct.
            if (runs_.back().vertexCount == 0) runs_.pop_back();
        }
    }
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!font_ || glyphs_.empty()) return;
    const Node* parent = getParent();
    const Color3B tint =
        parent && parent->isCascadeColorEnabled() ? parent->getDisplayedColor() : Color3B::WHITE;
    // Letters can be changed by anyone (actions included) without the label knowing: rebuild every frame
    // once they exist; otherwise only when something the vertices depend on changed.
    if (lettersMade_ || verticesDirty_ || !(builtColor_ == getDisplayedColor()) ||
        builtOpacity_ != getDisplayedOpacity() || !(builtTint_ == tint) ||
        builtGeneration_ != font_->getGeneration())
        rebuildVertices();
    // vertices_ stays in the label's space, so moving the label costs only this transform and no
    // rebuild.
    worldVertices_.resize(vertices_.size());
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
        worldVertices_[i] = vertices_[i];
        worldVertices_[i].position = transform.apply(vertices_[i].position);
    }
    // The order of the runs is the painting order, outlines below fills.
    for (const Run& run : runs_)
        renderer.drawTriangles(font_->getPage(run.page), BlendMode::Normal,
                               worldVertices_.data() + run.firstVertex, run.vertexCount,
                               indices_.data() + run.firstIndex, run.indexCount);
}

}  // namespace eng
