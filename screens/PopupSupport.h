// The credits: where the game's pictures and sounds come from, in the device's language, read from
// "data/credits.txt". Created on every tap of the settings' support button and removed when closed.
#pragma once

#include <string>

#include "ui/PopupBase.h"

class PopupSupport : public PopupBase {
public:
    static constexpr const char* kCreditsFile = "data/credits.txt";

    static PopupSupport* create();
    PopupSupport() = default;
    ~PopupSupport() override = default;

    void initUI() override;
    void showPopup() override;

    // The value of a "key=value" line in the language's block ("[ko]" or "[en]") of the credits text;
    // empty when the block or the key is missing.
    static std::string CreditText(const std::string& credits, const std::string& language,
                                  const std::string& key);
};
