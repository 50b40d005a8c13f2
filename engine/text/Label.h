// A text label: TrueType text rendered through a shared glyph atlas (with an optional outline) or bitmap-
// font text, laid out with wrapping, alignment and line spacing; every shown character is its own quad,
// reachable by index as a letter node with its own colour and opacity.
//
// Characters are counted and indexed by Unicode code point: getStringLength() counts every code point of
// the text, spaces and newlines included, and getLetter(i) is code point i (null for characters that
// draw nothing: spaces, tabs, newlines). So a text's i-th character, as a colour mark-up parser walking
// the same text counts it, is letter i.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Color4B.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"
#include "engine/text/Glyph.h"
#include "engine/text/TextLayout.h"

namespace eng {

class FontSource;
class LabelLetter;

class Label : public Node {
public:
    // Null (logged) when the font file is missing or cannot be opened. The font size is in pixels of the
    // design space; alignment applies within the dimensions, or within the text's own extent when they
    // are zero.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(0, 0),
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null (logged) when the .fnt file or one of its pages is missing or unreadable.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, float maxLineWidth = 0);

    // A label has anchor (0.5, 0.5), white text, no font until one of the set-ups below succeeds.
    Label();
    ~Label() override;
    bool init() override;

    // Font set-up, for subclasses and for changing the font later; false (logged) when the file cannot
    // be loaded, leaving the previous font in place.
    bool setTTFConfig(const std::string& fontFile, float fontSize);
    bool setBMFontFilePath(const std::string& fntFile);
    bool isBitmapFont() const { return bitmapFont_; }
    const std::string& getFontFile() const { return fontFile_; }
    // TrueType: the pixel size. Bitmap font: the size drawn at (the font's own size unless set).
    float getFontSize() const { return fontSize_; }
    // Bitmap fonts are scaled from the size they were made at to this size.
    void setBMFontSize(float size);

    // Re-lays out only when the text differs from the current one.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Code points in the text (see the header comment).
    int getStringLength() const { return static_cast<int>(chars_.size()); }
    int getStringNumLines() const { return lineCount_; }
    // Where a caret before code point index stands on its line, as x in label space; index
    // getStringLength() (or more) is the end of the text, after its last character. 0 without text.
    float getCaretX(int index) const;
    // The letter of code point index; null out of range or for a character that draws nothing. Letters
    // are made on first use; a change of text, font or layout puts each letter back to the label's looks.
    LabelLetter* getLetter(int index);
    // Whether any letter has been asked for since the label was made (letters cost a node each).
    bool hasLetters() const { return lettersMade_; }

    // Fill colours by code point index for the characters whose letter has no colour of its own, in
    // place of the label's colour (a cascading parent's tint still applies, as for letters). Cheaper
    // than colouring letters: no letter nodes are made. A change of text clears them.
    void setCharacterColors(std::vector<Color3B> colors);
    const std::vector<Color3B>& getCharacterColors() const { return characterColors_; }

    // The fill colour of the glyphs, multiplied by the label's (or a letter's) colour and opacity.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // TrueType only: an outline of the given width in pixels drawn beneath the text; width 0 removes it.
    // Its colour is not tinted by the label's colour, only faded by its opacity.
    void enableOutline(const Color4B& color, int width);
    void disableOutline() { enableOutline(outlineColor_, 0); }
    int getOutlineSize() const { return outlineWidth_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }

    // A box the text is wrapped to (width) and aligned in; zero parts are fitted to the text.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    // Wrapping width when the dimensions give none; 0 for no wrapping.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment_); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment_); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(hAlignment_, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    // Extra distance between lines, in design units.
    void setLineSpacing(float spacing);
    float getLineSpacing() const { return lineSpacing_; }
    float getLineHeight() const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    struct Run {
        int page;
        std::size_t firstVertex, vertexCount, firstIndex, indexCount;
    };

    void relayout();
    void placeLetters();
    void rebuildVertices();
    void appendQuad(const GlyphQuad& quad, Vec2 letterOrigin, const AffineTransform* letterTransform,
                    Color4B color);

    RefPtr<FontSource> font_;
    bool bitmapFont_ = false;
    std::string fontFile_;
    float fontSize_ = 0;
    float scale_ = 1;  // design units per font pixel

    std::string text_;
    std::u32string chars_;
    Color4B textColor_;
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineWidth_ = 0;
    Size dimensions_;
    float maxLineWidth_ = 0;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    float lineSpacing_ = 0;

    // Layout: one glyph and pen (label space, baseline, y up) per code point.
    std::vector<Glyph> glyphs_;
    std::vector<Vec2> pens_;
    int lineCount_ = 0;
    std::vector<RefPtr<LabelLetter>> letters_;
    std::vector<Color3B> characterColors_;
    bool lettersMade_ = false;

    // Label-space vertices grouped in runs of one page: outlines first, then fills.
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Run> runs_;
    std::vector<Vertex> worldVertices_;
    bool verticesDirty_ = true;
    Color3B builtColor_;
    Color3B builtTint_;
    std::uint8_t builtOpacity_ = 0;
    unsigned builtGeneration_ = 0;
};

}  // namespace eng
