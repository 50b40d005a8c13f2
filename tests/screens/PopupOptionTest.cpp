// The settings popup opened from the battle's option button: the sound switch and its icon, the music
// left alone, and the credits popup made fresh per tap and gone when closed; the credits' reading.
#include "screens/PopupOption.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "ScreenSceneFixture.h"
#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/services/DeviceLanguage.h"
#include "screens/PopupStatistics.h"
#include "screens/PopupSupport.h"
#include "services/SoundMgr.h"
#include "ui/KvButtonItem.h"
#include "ui/TextButton.h"

// Adds ways to reach popups that the scene does not know by name: the settings are looked up by
// name, while the credits and statistics pages are found by type among the scene's children. The
// label helpers turn a popup's contents into text and boxes that can be checked.
class PopupOptionTest : public ScreenSceneTest {
protected:
    PopupOption* openOptions() {
        tap(scene_->getTopButton("OPTION"));
        PopupOption* options = popup<PopupOption>("PopupOption");
        // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one. The pointer may therefore still be null after a failure.
        EXPECT_TRUE(options && options->isVisible());
        return options;
    }
    static bool showsIcon(PopupOption* options, const char* frame) {
        // Compares frame pointers, not pictures: the icon must use the very frame that the cache
        // holds under that name.
        return options->getSoundButton()->getIcon()->getSpriteFrame() ==
               eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    }
    PopupStatistics* statisticsPage() const {
        // The first match or null; null is how the tests see that a closed page has left the
        // scene.
        for (eng::Node* child : scene_->getChildren())
            if (auto* page = dynamic_cast<PopupStatistics*>(child)) return page;
        return nullptr;
    }
    // Returns all matches instead of the first, so a test can tell one credits popup from two left
    // on top of each other.
    std::vector<PopupSupport*> supportPopups() const {
        std::vector<PopupSupport*> found;
        for (eng::Node* child : scene_->getChildren())
            if (auto* support = dynamic_cast<PopupSupport*>(child)) found.push_back(support);
        return found;
    }
    // The labels under a node, in the order they were added, depth first.
    static void collectLabels(const eng::Node* node, std::vector<eng::Label*>& labels) {
        for (eng::Node* child : node->getChildren()) {
            // A label is added before the labels below it, which keeps the list in reading order
            // for the text and overlap checks.
            if (auto* label = dynamic_cast<eng::Label*>(child)) labels.push_back(label);
            collectLabels(child, labels);
        }
    }
    // The credits' labels, top to bottom.
    static std::vector<eng::Label*> creditLabels(const PopupSupport* popup) {
        std::vector<eng::Label*> labels;
        collectLabels(popup->getInnerArea(), labels);
        return labels;
    }
    static std::string labelTexts(const PopupSupport* popup) {
        std::string texts;
        for (eng::Label* label : creditLabels(popup))
            texts += label->getString() + "\n";
        return texts;
    }
    // A node's bounding box in world space.
    static eng::Rect worldBox(const eng::Node* node) {
        // A bounding box is given in the parent's space, so its corners are converted through the
        // parent and not through the node. The node must have a parent. Converting both corners
        // carries any scale of the ancestors into the size.
        const eng::Rect box = node->getBoundingBox();
        const eng::Node* parent = node->getParent();
        const eng::Vec2 low = parent->convertToWorldSpace({box.getMinX(), box.getMinY()});
        const eng::Vec2 high = parent->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
        return {low.x, low.y, high.x - low.x, high.y - low.y};
    }
};

TEST_F(PopupOptionTest, TwoTapsOnSoundRestoreTheEffectsAndTheIconAndLeaveTheMusic) {
    SoundMgr::SetEftVolume(1);
    // Half volume, so that a sound switch that muted the music or set it to full would be noticed.
    SoundMgr::SetBgmVolume(0.5f);
    PopupOption* options = openOptions();
    EXPECT_TRUE(showsIcon(options, PopupOption::kSoundIconOn));

    tap(options->getSoundButton());
    EXPECT_FALSE(SoundMgr::IsEft());
    EXPECT_TRUE(showsIcon(options, PopupOption::kSoundIconOff));
    tap(options->getSoundButton());
    EXPECT_TRUE(SoundMgr::IsEft());
    EXPECT_TRUE(showsIcon(options, PopupOption::kSoundIconOn));
    EXPECT_FLOAT_EQ(SoundMgr::GetSoundBgmVol(), 0.5f);

    // Reopened, it shows the stored state.
    SoundMgr::SetEftVolume(0);
    // The popup is closed and opened again because the volume was changed behind its back, without
    // a tap on the button.
    options->hidePopup();
    options = openOptions();
    EXPECT_TRUE(showsIcon(options, PopupOption::kSoundIconOff));
}

TEST_F(PopupOptionTest, TheCreditsPopupIsMadePerTapAndRemovedOnClose) {
    PopupOption* options = openOptions();
    tap(options->getSupportButton());
    std::vector<PopupSupport*> shown = supportPopups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0]->isVisible());
    EXPECT_EQ(scene_->getPopup("PopupSupport"), nullptr) << "a one-use popup is not registered";
    EXPECT_NE(labelTexts(shown[0]).find("Made by\nBrickmoor is made by the Brickmoor team"),
              std::string::npos)
        << labelTexts(shown[0]);

    tap(shown[0]->getCloseButton());
    frames(1);
    EXPECT_TRUE(supportPopups().empty());
    // The old pointer is just compared as an address here; the popup has already been removed and
    // must not be used.
    EXPECT_FALSE(scene_->popups.contains(shown[0]));

    tap(options->getSupportButton());
    ASSERT_EQ(supportPopups().size(), 1u);
    EXPECT_TRUE(supportPopups()[0]->isVisible());
}

TEST_F(PopupOptionTest, CreditLinesStackInsideThePanelWithoutOverlapping) {
    for (const eng::LanguageType language : {eng::LanguageType::ENGLISH, eng::LanguageType::KOREAN}) {
        eng::DeviceLanguage::setOverride(language);
        // The override alone does not change texts that are already loaded, so the string table is
        // read again. The credits popup is made after that and so picks up the new language.
        Language::LoadData();
        PopupOption* options = openOptions();
        tap(options->getSupportButton());
        ASSERT_EQ(supportPopups().size(), 1u);
        PopupSupport* support = supportPopups()[0];
        const std::vector<eng::Label*> labels = creditLabels(support);
        // With fewer than two labels the overlap check below would never run.
        ASSERT_GE(labels.size(), 2u);
        // The panel and the labels have different parents, so they can be compared just in world
        // space.
        const eng::Rect panel = worldBox(support->getPanel());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const eng::Rect box = worldBox(labels[i]);
            EXPECT_GE(box.getMinX(), panel.getMinX()) << labels[i]->getString();
            EXPECT_LE(box.getMaxX(), panel.getMaxX()) << labels[i]->getString();
            EXPECT_GE(box.getMinY(), panel.getMinY())
                << "the credits fit the panel: " << labels[i]->getString();
            if (i > 0) {
                // World y grows upwards, so the top of a label may at most touch the bottom of the
                // label before it.
                EXPECT_LE(box.getMaxY(), worldBox(labels[i - 1]).getMinY())
                    << labels[i]->getString() << " overlaps " << labels[i - 1]->getString();
            }
        }
        // Both popups are closed so that the next language starts from the bare scene and finds a
        // single credits popup.
        tap(support->getCloseButton());
        frames(1);
        options->hidePopup();
    }
}

TEST(PopupSupportCredits, ReadsTheLinesOfTheLanguageBlockInOrder) {
    // The sample mixes the cases a reader must handle: a comment, a Windows line end after the
    // first heading, an unknown key, a second "=" inside a value and an empty value. The Korean
    // block has to stop at the [en] line.
    const std::string credits =
        "# comment\n[ko]\nheading=만든 사람\r\nline=팀\n[en]\nheading=Made by\nline=Team=One\nimages=x\n"
        "line=\nline=Thanks\n";
    using Line = PopupSupport::CreditLine;
    const auto same = [](const std::vector<Line>& a, const std::vector<Line>& b) {
        // The sizes are compared first because std::equal walks the second list to the length of
        // the first and would read past the end of a shorter one.
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](const Line& x, const Line& y) {
                   return x.heading == y.heading && x.text == y.text;
               });
    };
    EXPECT_TRUE(same(PopupSupport::CreditLines(credits, "ko"), {{true, "만든 사람"}, {false, "팀"}}));
    // An unknown key is passed over; a value keeps its own "=".
    EXPECT_TRUE(same(PopupSupport::CreditLines(credits, "en"),
                     {{true, "Made by"}, {false, "Team=One"}, {false, ""}, {false, "Thanks"}}));
    // A language without a block gives no lines; there is no fallback to another language.
    EXPECT_TRUE(PopupSupport::CreditLines(credits, "fr").empty());
}

TEST(PopupSupportCredits, TheShippedCreditsSpeakToPlayersInBothLanguages) {
    std::ifstream in(std::filesystem::path(BRICKMOOR_RESOURCES_DIR) / PopupSupport::kCreditsFile);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    // A slash with a name character directly on both sides counts as a path: "fonts/main" matches,
    // "and / or" does not.
    const std::regex path(R"([A-Za-z0-9_.]/[A-Za-z0-9_])");
    // For each language, one flag per credit line, true for a heading. Equal lists mean that
    // headings and entries come in the same number and order, whatever the words are. Index 0 is
    // Korean and 1 is English.
    std::vector<bool> shape[2];
    for (int l = 0; l < 2; ++l) {
        std::string all;
        for (const PopupSupport::CreditLine& line :
             PopupSupport::CreditLines(text.str(), l == 0 ? "ko" : "en")) {
            EXPECT_FALSE(line.text.empty());
            EXPECT_FALSE(std::regex_search(line.text, path)) << "a file path: " << line.text;
            shape[l].push_back(line.heading);
            all += line.text + "\n";
        }
        // The font's maker and the libraries the game and its server are made with.
        for (const char* name : {"NAVER", "SIL", "SDL2_ttf", "SDL2_mixer", "libcurl", "SQLite", "OpenSSL",
                                 "RapidJSON", "pugixml", "Boost.Beast", "FreeType"})
            EXPECT_NE(all.find(name), std::string::npos) << name << " in\n" << all;
    }
    EXPECT_EQ(shape[0], shape[1]) << "both languages have the same sections and entries";
}

// Each row steps its option and shows the value's text; the options are saved at once.
TEST_F(PopupOptionTest, EachRowStepsItsOptionShowsItsValueAndSavesIt) {
    PopupOption* options = openOptions();
    // The rows run in order on the same open popup, so each expected value builds on the taps
    // before it. The number format goes from short to full, to scientific and back to short;
    // Retreat is switched on and off again.
    const struct {
        const char* row;
        int taps;
        const char* valueKey;
    } cases[] = {
        {"Retreat", 1, "option_on"},
        {"Retreat", 1, "option_off"},
        {"Advance", 1, "option_on"},
        {"NumberFormat", 1, "option_number_full"},
        {"NumberFormat", 1, "option_number_scientific"},
        {"NumberFormat", 1, "option_number_short"},
        {"TimeAway", 1, "option_off"},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < c.taps; ++i)
            tap(options->getOptionButton(c.row));
        EXPECT_EQ(options->getOptionButton(c.row)->getLabel()->getString(), Language::Lang(c.valueKey))
            << c.row;
    }
    EXPECT_FALSE(user()->options.retreat);
    EXPECT_TRUE(user()->options.advance);
    EXPECT_FALSE(user()->options.timeAway) << "on until switched off";
    frames(1);
    // Changes the option in memory without saving, then loads the profile. Getting true back
    // proves that the tap had stored it; without this line the old value in memory would pass the
    // check.
    user()->options.advance = false;
    user()->loadData();
    EXPECT_TRUE(user()->options.advance) << "saved when tapped";
    EXPECT_FALSE(user()->options.timeAway);
}

TEST_F(PopupOptionTest, TheStatisticsButtonOpensAFreshPageInThePlayersNumberFormat) {
    // Chosen to give texts that are easy to tell apart: 2.1e9 becomes 2.10C, 1234 kills become
    // 1.23A, and 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as 01:02:05.
    user()->stats.goldEarned = 2.1e9;
    user()->stats.kills = {3, 1234, 0};
    user()->stats.reach(2, 17);
    user()->stats.playSeconds = 3725;
    PopupOption* options = openOptions();
    tap(options->getStatisticsButton());
    PopupStatistics* page = statisticsPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    std::vector<eng::Label*> labels;
    collectLabels(page->getInnerArea(), labels);
    // Each label is followed by a line break, and the search below includes it, so a value has to
    // stand at the end of its label.
    std::string shown;
    for (eng::Label* label : labels)
        shown += label->getString() + "\n";
    for (const std::string& value : {GameMgr::GetStageGradeName(2) + " - 17", std::string("1.23A"),
                                     std::string("2.10C"), std::string("01:02:05")})
        EXPECT_NE(shown.find(value + "\n"), std::string::npos) << value << " in\n" << shown;

    tap(page->getCloseButton());
    EXPECT_EQ(statisticsPage(), nullptr) << "removed when closed";
    // One step from the short format leads to the full one, so the page opened next must write the
    // same gold as 2,100,000,000.
    tap(options->getOptionButton("NumberFormat"));
    tap(options->getStatisticsButton());
    ASSERT_NE(statisticsPage(), nullptr);
    std::vector<eng::Label*> redrawn;
    collectLabels(statisticsPage()->getInnerArea(), redrawn);
    // Here a label must equal the number exactly, not just contain it.
    bool full = false;
    for (eng::Label* label : redrawn)
        full = full || label->getString() == "2,100,000,000";
    EXPECT_TRUE(full) << "a new page follows the number format";
}

TEST_F(PopupOptionTest, TheNumberFormatReachesTheHudAtOnce) {
    // The same amount is read from the HUD after each tap while the settings stay open, through
    // the whole cycle of full, scientific and short, so the label must be rewritten by the tap
    // itself.
    user()->setGoods(GOODS_GOLD, 2.1e9, false);
    PopupOption* options = openOptions();
    tap(options->getOptionButton("NumberFormat"));
    EXPECT_EQ(scene_->getGoodsLabel(GOODS_GOLD)->getString(), "2,100,000,000");
    tap(options->getOptionButton("NumberFormat"));
    EXPECT_EQ(scene_->getGoodsLabel(GOODS_GOLD)->getString(), "2.10e9");
    tap(options->getOptionButton("NumberFormat"));
    EXPECT_EQ(scene_->getGoodsLabel(GOODS_GOLD)->getString(), "2.10C");
}

// The game starts in English here; Korean is the next language of the row.
TEST_F(PopupOptionTest, ALanguageChangeRewritesTheSettingsTheHudAndEveryScreenAtOnce) {
    // Both texts are kept before the switch, because afterwards Lang() answers in the new
    // language.
    const std::string englishShop = Language::Lang("shop_title");
    const std::string englishSettings = Language::Lang("setting_title");
    tap(openOptions()->getOptionButton("Language"));
    EXPECT_EQ(user()->options.language, TextLanguage::Korean);
    ASSERT_EQ(Language::GetLanguage(), static_cast<int>(eng::LanguageType::KOREAN));
    // Looked up again by name instead of kept from before the tap, so the check holds even if the
    // language change builds the popup anew.
    auto* options = popup<PopupOption>("PopupOption");
    ASSERT_TRUE(options && options->isVisible()) << "the settings stay open";
    EXPECT_EQ(options->getTitleLabel()->getString(), Language::Lang("setting_title"));
    // The check above would also pass if nothing had changed, since both sides would still be
    // English; this one proves that the title is different.
    EXPECT_NE(options->getTitleLabel()->getString(), englishSettings);
    // The stage button names its grade, so the English word must be gone from the HUD as well.
    EXPECT_EQ(scene_->getStageButton()->getLabel()->getString().find("Normal"), std::string::npos);

    options->hidePopup();
    frames(30);
    // The shop is opened after the change, which covers a screen that was not showing when the
    // language was switched.
    tap(scene_->getTopButton("SHOP"));
    auto* shop = popup<PopupBase>("PopupShop");
    ASSERT_TRUE(shop && shop->isVisible());
    EXPECT_EQ(shop->getTitleLabel()->getString(), Language::Lang("shop_title"));
    EXPECT_NE(shop->getTitleLabel()->getString(), englishShop);
}
