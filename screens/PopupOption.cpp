/*
 * Builds the settings page and turns taps into changes of the player's options or the sound
 * volumes. The buttons share one handler, onClick_Mode(), which tells them apart by node name, and
 * valueKey() uses the same names to find the text a row shows. initUI() leaves most texts blank
 * and drawUI() fills them, so a changed value needs no new nodes. A changed setting is saved
 * first, then applied by the scene if there is one, and then shown.
 */
#include "screens/PopupOption.h"

#include <algorithm>

#include "battle/GameScene.h"
#include "catalogue/Language.h"
#include "engine/text/Label.h"
#include "profile/UserInfo.h"
#include "screens/PopupBackup.h"
#include "screens/PopupStatistics.h"
#include "screens/PopupSupport.h"
#include "screens/ScreenKit.h"
#include "services/SoundMgr.h"
#include "ui/KvButton.h"
#include "ui/KvButtonItem.h"
#include "ui/ToolkitFiles.h"

namespace {

const eng::Color3B kWhite(255, 255, 255);
const eng::Color3B kGrey(128, 128, 128);
const eng::Size kSwitchSize(270, 170);
const eng::Size kValueSize(230, 86);
constexpr float kMargin = 24;
constexpr float kRowHeight = 110;
constexpr float kBottomButtonHeight = 100;
constexpr float kTitleSize = 28;
constexpr float kValueTextSize = 30;
constexpr float kNoteSize = 22;
constexpr float kBottomTextSize = 40;
constexpr float kBackupTextSize = 30;

}  // namespace

PopupOption* PopupOption::create() {
    return eng::createAutoreleased<PopupOption>();
}

void PopupOption::initUI() {
    PopupBase::initUI();
    setName("PopupOption");
    setPopupSize(660, 1240);
    const eng::Size inner = getInnerArea()->getContentSize();

    auto* menu = KvButton::create();
    menu->setPosition(0, 0);
    getInnerArea()->addChild(menu);
    menu_ = menu;

    const float switchY = inner.height - kMargin - kSwitchSize.height / 2;
    // The two centres sit 6 units (a quarter of kMargin) inwards from the quarter points of the
    // width.
    soundButton_ = makeButton("Sound", kSwitchSize, {inner.width / 4 + kMargin / 4, switchY});
    musicButton_ = makeButton("Music", kSwitchSize, {inner.width * 3 / 4 - kMargin / 4, switchY});
    for (KvButtonItem* button : {soundButton_, musicButton_}) {
        // Both switches start with the "on" icon; drawUI() puts in the one that matches SoundMgr.
        button->createIcon(kSoundIconOn, true);
        button->getIcon()->setPositionY(kSwitchSize.height * 0.6f);
        button->createText2("", toolkit::kMainFont, kTitleSize, kWhite);
        button->getLabel2()->setPositionY(kSwitchSize.height * 0.18f);
    }

    float y = switchY - kSwitchSize.height / 2 - kRowHeight / 2 - 8;
    addRow("Retreat", "option_retreat", y);
    // Each call lowers y and passes the new value on, so the order of these calls is the order on
    // screen.
    addRow("Advance", "option_advance", y -= kRowHeight);
    addRow("NumberFormat", "option_number_format", y -= kRowHeight);
    lettersNote_ = ScreenKit::MakeLabel("", kNoteSize, {0, 0.5f});
    // Uses the y of the number format row, so it has to stay between that row and the next. The
    // note is centred 43 + 18 = 61 below the row's centre, and the extra 30 in the next step makes
    // room for it.
    lettersNote_->setPosition(kMargin, y - kValueSize.height / 2 - 18);
    lettersNote_->setColor(ScreenKit::kPale);
    getInnerArea()->addChild(lettersNote_);
    addRow("Language", "option_language", y -= kRowHeight + 30);
    addRow("CalmEffects", "option_calm_effects", y -= kRowHeight);
    addRow("LargeNumbers", "option_large_numbers", y -= kRowHeight);
    addRow("TimeAway", "option_time_away", y -= kRowHeight);

    // The statistics, the backup and restore page and the credits side by side along the bottom.
    const eng::Size bottomSize((inner.width - 4 * kMargin) / 3, kBottomButtonHeight);
    const float bottomY = kMargin + bottomSize.height / 2;
    // Three buttons share the width with four margins. With an inner width of 600, each is (600 -
    // 96) / 3 = 168 wide and the step is 192, which puts the centres at 108, 300 and 492.
    const float bottomStep = bottomSize.width + kMargin;
    statisticsButton_ = makeButton("Statistics", bottomSize, {kMargin + bottomSize.width / 2, bottomY});
    statisticsButton_->createText("", toolkit::kMainFont, kBottomTextSize, kWhite);
    backupButton_ =
        makeButton("BackupRestore", bottomSize, {kMargin + bottomSize.width / 2 + bottomStep, bottomY});
    backupButton_->createText("", toolkit::kMainFont, kBackupTextSize, kWhite);
    backupButton_->getLabel()->setAlignment(eng::TextHAlignment::CENTER);
    supportButton_ =
        makeButton("Support", bottomSize, {kMargin + bottomSize.width / 2 + 2 * bottomStep, bottomY});
    supportButton_->createText("Support", toolkit::kMainFont, kBottomTextSize, kWhite);
}

// Needs menu_, so initUI() creates the bar before the first button. The name is more than a label:
// onClick_Mode() picks its action by it, so a new name needs a branch there.
KvButtonItem* PopupOption::makeButton(const char* name, const eng::Size& size, const eng::Vec2& position) {
    KvButtonItem* button = KvButtonItem::createWithScale9SpriteFrame(
        toolkit::kBoxFrame, [this](KvButtonItem* sender) { onClick_Mode(sender); });
    button->setTextureSize(size);
    button->setPosition(position);
    button->setName(name);
    // The bar takes the touches; the button keeps no listener of its own.
    button->setTouchEnabled(false, true);
    button->actionColor(0.05f, kWhite, kGrey, kGrey);
    menu_->addChild(button);
    return button;
}

void PopupOption::addRow(const char* name, const char* titleKey, float y) {
    const float width = getInnerArea()->getContentSize().width;
    KvButtonItem* button = makeButton(name, kValueSize, {width - kMargin - kValueSize.width / 2, y});
    button->createText("", toolkit::kMainFont, kValueTextSize, kWhite);
    eng::Label* title = ScreenKit::MakeLabel("", kTitleSize, {0, 0.5f});
    title->setPosition(kMargin, y);
    getInnerArea()->addChild(title);
    // The row keeps the two text pointers, not copies, so callers have to pass string literals or
    // other text that outlives the popup. drawUI() later fills both labels from this entry.
    rows_.push_back({name, titleKey, button, title});
}

// Searches the option rows alone, so "Sound" or "Statistics" gives null although buttons with
// those names exist.
KvButtonItem* PopupOption::getOptionButton(const std::string& name) const {
    const auto it =
        std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return name == row.name; });
    return it == rows_.end() ? nullptr : it->button;
}

void PopupOption::showPopup() {
    PopupBase::showPopup();
    drawUI();
}

// A name that matches none of the tests is treated as the language row, so a new option row needs
// its own test before the last return.
const char* PopupOption::valueKey(const std::string& name) {
    const PlayerOptions& options = UserInfo::Instance()->options;
    if (name == "Retreat") return options.retreat ? "option_on" : "option_off";
    if (name == "Advance") return options.advance ? "option_on" : "option_off";
    if (name == "CalmEffects") return options.calmEffects ? "option_on" : "option_off";
    if (name == "LargeNumbers") return options.largeNumbers ? "option_on" : "option_off";
    if (name == "TimeAway") return options.timeAway ? "option_on" : "option_off";
    if (name == "NumberFormat") {
        static constexpr const char* kFormats[] = {"option_number_short", "option_number_full",
                                                   "option_number_scientific"};
        // The enum's number is the index, so kFormats has to keep the order of NumberFormat. The
        // same holds for kLanguages and TextLanguage below.
        return kFormats[static_cast<int>(options.numberFormat)];
    }
    static constexpr const char* kLanguages[] = {"option_language_system", "option_language_korean",
                                                 "option_language_english"};
    return kLanguages[static_cast<int>(options.language)];
}

void PopupOption::drawUI() {
    setTitle(Language::Lang("setting_title"));
    soundButton_->getIcon()->setSpriteFrame(SoundMgr::IsEft() ? kSoundIconOn : kSoundIconOff);
    musicButton_->getIcon()->setSpriteFrame(SoundMgr::IsBgm() ? kSoundIconOn : kSoundIconOff);
    soundButton_->getLabel2()->setString(Language::Lang("option_sound"));
    musicButton_->getLabel2()->setString(Language::Lang("option_music"));
    // What is left for a title after the button and three margins: left edge, gap and right edge.
    // An inner width of 600 gives 600 - 72 - 230 = 298.
    const float titleRoom = getInnerArea()->getContentSize().width - 3 * kMargin - kValueSize.width;
    for (const Row& row : rows_) {
        row.title->setString(Language::Lang(row.titleKey));
        // Fitted after each new text, because the width depends on the language and the value
        // shown.
        ScreenKit::FitWidth(row.title, titleRoom);
        row.button->getLabel()->setString(Language::Lang(valueKey(row.name)));
        ScreenKit::FitWidth(row.button->getLabel(), kValueSize.width - 16);
    }
    statisticsButton_->getLabel()->setString(Language::Lang("stats_title"));
    backupButton_->getLabel()->setString(Language::Lang("backup_open"));
    for (KvButtonItem* button : {statisticsButton_, backupButton_, supportButton_})
        ScreenKit::FitWidth(button->getLabel(), button->getContentSize().width - 16);
    lettersNote_->setString(Language::Lang("option_number_letters"));
    ScreenKit::FitWidth(lettersNote_, getInnerArea()->getContentSize().width - 2 * kMargin);
}

void PopupOption::onClick_Mode(eng::Node* sender) {
    ScreenKit::PlayClick();
    const std::string& name = sender->getName();
    PlayerOptions& options = UserInfo::Instance()->options;
    if (name == "Sound") {
        // The volume serves as the switch: a tap goes to 0 when effects are on and to full when
        // they are off, and no level in between is remembered. Music works the same way.
        SoundMgr::SetEftVolume(SoundMgr::IsEft() ? 0.0f : 1.0f);
    } else if (name == "Music") {
        SoundMgr::SetBgmVolume(SoundMgr::IsBgm() ? 0.0f : 1.0f);
    } else if (name == "Support") {
        // The three page buttons change no setting, so their branches return before the save and
        // redraw below. Without a scene there is nowhere to show a page, and the tap ends there.
        if (GameScene* scene = GameScene::Instance()) scene->addPopup(PopupSupport::create(), true);
        return;
    } else if (name == "Statistics") {
        if (GameScene* scene = GameScene::Instance()) scene->addPopup(PopupStatistics::create(), true);
        return;
    } else if (name == "BackupRestore") {
        if (GameScene* scene = GameScene::Instance()) {
            // Unlike the other two pages, this one is not created here: the scene is asked for it
            // by name, and it is shown if found.
            if (PopupBase* page = scene->getPopup(PopupBackup::kName)) page->showPopup();
        }
        return;
    } else if (name == "Retreat") {
        options.retreat = !options.retreat;
    } else if (name == "Advance") {
        options.advance = !options.advance;
    } else if (name == "CalmEffects") {
        options.calmEffects = !options.calmEffects;
    } else if (name == "LargeNumbers") {
        options.largeNumbers = !options.largeNumbers;
    } else if (name == "TimeAway") {
        options.timeAway = !options.timeAway;
    } else if (name == "NumberFormat") {
        // Steps 0, 1, 2 and back to 0, as (2 + 1) % 3 is 0. The 3 has to match the number of
        // entries in valueKey()'s table; the language step below follows the same rule.
        options.numberFormat = static_cast<NumberFormat>((static_cast<int>(options.numberFormat) + 1) % 3);
    } else if (name == "Language") {
        options.language = static_cast<TextLanguage>((static_cast<int>(options.language) + 1) % 3);
    }
    // Saved before the scene is looked up, so the change is stored even when there is no scene to
    // apply it to.
    UserInfo::Instance()->saveData(SAVE_PROGRESS);
    GameScene* scene = GameScene::Instance();
    if (!scene) {
        drawUI();
        return;
    }
    scene->applyOptions();
    // Other popups set some texts once, in initUI(), such as the mode descriptions in PopupMode.
    // Redrawing this page would not reach them, so a new language has the scene rebuild its
    // screens; other settings need a redraw here alone.
    if (name == "Language")
        scene->rebuildScreens(getName());
    else
        drawUI();
}
