// The credits, in the device's language, read from "data/credits.txt": who made the game, the font and
// the libraries it is made with, each with its licence. Created on every tap of the settings' support
// button and removed when closed.
#pragma once

#include <string>
#include <vector>

#include "ui/PopupBase.h"

class PopupSupport : public PopupBase {
public:
    static constexpr const char* kCreditsFile = "data/credits.txt";

    // One shown line of the credits: a section heading or an entry under it.
    struct CreditLine {
        bool heading;
        std::string text;
    };

    static PopupSupport* create();
    PopupSupport() = default;
    ~PopupSupport() override = default;

    void initUI() override;
    void showPopup() override;

    // The "heading=" and "line=" entries of the language's block ("[ko]" or "[en]") of the credits text,
    // in file order; empty when the block is missing.
    static std::vector<CreditLine> CreditLines(const std::string& credits, const std::string& language);
};
