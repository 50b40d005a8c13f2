/*
 * Marks a letter as having its own colour when setColor is called, until resetLooks returns it to
 * its label's looks.
 */
#include "engine/text/LabelLetter.h"

namespace eng {

LabelLetter* LabelLetter::create() {
    return createAutoreleased<LabelLetter>();
}

void LabelLetter::setColor(const Color3B& color) {
    Node::setColor(color);
    ownColor_ = true;
}

void LabelLetter::resetLooks() {
    Node::setColor(Color3B::WHITE);
    ownColor_ = false;
    setOpacity(255);
    setVisible(true);
    setScale(1);
    setRotation(0);
}

}  // namespace eng
