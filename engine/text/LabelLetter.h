// One shown character of a label, reachable by index so that a letter can be coloured, faded, hidden,
// scaled or animated on its own. The label draws it; the letter only carries its placement and looks.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class LabelLetter : public Node {
public:
    static LabelLetter* create();

    // A colour set on a letter replaces the label's own colour for that letter (a cascading parent's tint
    // above the label still applies); until then the letter shows the label's colour.
    void setColor(const Color3B& color) override;
    bool hasOwnColor() const { return ownColor_; }
    // The colour the label draws this letter in while it has none of its own (a per-character colour),
    // so that reading the letter's colour tells what is shown; it does not become the letter's own.
    void setLabelColor(const Color3B& color) { Node::setColor(color); }
    // Back to the label's colour, full opacity, shown, unscaled and unrotated.
    void resetLooks();

private:
    bool ownColor_ = false;
};

}  // namespace eng
