// The settings: the sound and music switches side by side, a list of the player's options (each row
// a title and a button showing its value, a tap steps to the next value), and the buttons of the
// statistics, the backup and restore page and the credits. One instance, registered as "PopupOption".
//
// Node names, for scripted taps: "Sound", "Music", "Retreat", "Advance", "NumberFormat", "Language",
// "CalmEffects", "LargeNumbers", "TimeAway", "Statistics", "BackupRestore", "Support".
#pragma once

#include <string>
#include <vector>

#include "ui/PopupBase.h"

class KvButtonItem;
namespace eng {
class Label;
}

class PopupOption : public PopupBase {
public:
    static constexpr const char* kSoundIconOn = "icon_sound_on.png";
    static constexpr const char* kSoundIconOff = "icon_sound_off.png";
    // The music file played from the start of the game.
    static constexpr const char* kMusic = "sound/music_calm.mp3";

    static PopupOption* create();
    PopupOption() = default;
    ~PopupOption() override = default;

    void initUI() override;
    void showPopup() override;

    // Every text and icon follows the current options and language.
    void drawUI();
    // By the sender's name: "Sound" and "Music" switch effects and music, an option row steps its
    // option, "Statistics" opens the statistics page, "BackupRestore" the backup and restore page,
    // "Support" the credits.
    void onClick_Mode(eng::Node* sender);

    KvButtonItem* getSoundButton() const { return soundButton_; }
    KvButtonItem* getMusicButton() const { return musicButton_; }
    KvButtonItem* getSupportButton() const { return supportButton_; }
    KvButtonItem* getStatisticsButton() const { return statisticsButton_; }
    KvButtonItem* getBackupButton() const { return backupButton_; }
    // The value button of the option row with that node name, or null.
    KvButtonItem* getOptionButton(const std::string& name) const;

private:
    struct Row {
        const char* name;
        const char* titleKey;
        KvButtonItem* button;
        eng::Label* title;
    };

    KvButtonItem* makeButton(const char* name, const eng::Size& size, const eng::Vec2& position);
    void addRow(const char* name, const char* titleKey, float y);
    // The string-table key of the value an option row shows now.
    static const char* valueKey(const std::string& name);

    eng::Node* menu_ = nullptr;
    KvButtonItem* soundButton_ = nullptr;
    KvButtonItem* musicButton_ = nullptr;
    KvButtonItem* supportButton_ = nullptr;
    KvButtonItem* statisticsButton_ = nullptr;
    KvButtonItem* backupButton_ = nullptr;
    std::vector<Row> rows_;
    // What the number-format letters mean, under its row.
    eng::Label* lettersNote_ = nullptr;
};
