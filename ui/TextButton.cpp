/*
 * Builds a button from a single box frame used for all its images, so its states differ only by
 * scale and colour. Both factories share one construction path, and the text can be changed later
 * through the label.
 */
#include "ui/TextButton.h"

#include "engine/text/Label.h"
#include "ui/ToolkitFiles.h"

namespace {
const eng::Color3B kTextColour(225, 225, 225);
const eng::Color3B kDimmedColour(100, 100, 100);
}  // namespace

// The box flag must be set before initButton, which picks the press and disabled looks from it.
// The button is autoreleased, so a caller that keeps it must retain it or add it to a parent.
TextButton* TextButton::make(const eng::Size& size, bool box, Callback cb) {
    auto* button = new TextButton();
    button->setSpriteFrameMode(true);
    button->initWithSprite(true, toolkit::kBoxFrame, toolkit::kBoxFrame, toolkit::kBoxFrame, std::move(cb));
    button->withBox = box;
    button->initButton(size);
    button->autorelease();
    return button;
}

TextButton* TextButton::create(const eng::Size& size, Callback cb) {
    return make(size, false, std::move(cb));
}

TextButton* TextButton::createWithBox(const eng::Size& size, Callback cb) {
    return make(size, true, std::move(cb));
}

TextButton::~TextButton() = default;

void TextButton::initButton(const eng::Size& size) {
    setTextureSize(size);
    setTouchEnabled(true, true);
    setEnabled(true, false);
    createText("", toolkit::kMainFont, 26, kTextColour);
    if (eng::Label* label = getLabel())
        label->setAlignment(eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    if (withBox) {
        actionColor(0.05f, eng::Color3B::WHITE, kDimmedColour, kDimmedColour);
    } else {
        // Shrinks on press; darkens only when disabled, so that a tab or button that cannot be used
        // says so.
        actionScale(0.05f, 1, 0.9f, 1);
        actionColor(0.05f, eng::Color3B::WHITE, eng::Color3B::WHITE, kDimmedColour);
    }
}

void TextButton::setText(const std::string& text, int size) {
    if (eng::Label* label = getLabel()) label->setString(text);
    if (size != 0) setTextSize(size);
}

void TextButton::setTextSize(int size) {
    // Reloads the label with its own font file, so only the size changes.
    if (eng::Label* label = getLabel()) label->setTTFConfig(label->getFontFile(), static_cast<float>(size));
}
