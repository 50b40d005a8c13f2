// The settings: one button switches the sound effects on or off (the music is left as it is), the
// other opens a fresh credits popup. One instance, registered as "PopupOption".
#pragma once

#include "ui/PopupBase.h"

class KvButtonItem;

class PopupOption : public PopupBase {
public:
    static constexpr const char* kSoundIconOn = "icon_sound_on.png";
    static constexpr const char* kSoundIconOff = "icon_sound_off.png";

    static PopupOption* create();
    PopupOption() = default;
    ~PopupOption() override = default;

    void initUI() override;
    void showPopup() override;

    // The sound button's icon follows whether effects are on.
    void drawUI();
    // By the sender's name: "Sound" switches the effects, "Support" opens the credits.
    void onClick_Mode(eng::Node* sender);

    KvButtonItem* getSoundButton() const { return soundButton_; }
    KvButtonItem* getSupportButton() const { return supportButton_; }

private:
    KvButtonItem* makeButton(const char* name, float y);

    KvButtonItem* soundButton_ = nullptr;
    KvButtonItem* supportButton_ = nullptr;
};
