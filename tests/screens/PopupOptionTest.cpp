// The settings popup opened from the battle's option button: the sound switch and its icon, the music
// left alone, and the credits popup made fresh per tap and gone when closed; the credits' reading.
#include "screens/PopupOption.h"

#include "ScreenSceneFixture.h"
#include "engine/render/SpriteFrameCache.h"
#include "screens/PopupSupport.h"
#include "services/SoundMgr.h"
#include "ui/KvButtonItem.h"

// The credits popup needs its own search here, because the lookup by name that serves the settings
// popup cannot find it.
class PopupOptionTest : public ScreenSceneTest {
protected:
    // Every opening goes through the top button, so a reopened popup is drawn by the same path as
    // the first one.
    PopupOption* openOptions() {
        tap(scene_->getTopButton("OPTION"));
        PopupOption* options = popup<PopupOption>("PopupOption");
        EXPECT_TRUE(options && options->isVisible());
        return options;
    }
    // Compares the frame objects themselves: the icon must hold the very frame that the cache
    // returns for that name.
    static bool showsIcon(PopupOption* options, const char* frame) {
        return options->getSoundButton()->getIcon()->getSpriteFrame() ==
               eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    }
    // Searches the scene's direct children by type and returns a snapshot, which has to be taken
    // again after a popup is opened or closed.
    std::vector<PopupSupport*> supportPopups() const {
        std::vector<PopupSupport*> found;
        for (eng::Node* child : scene_->getChildren())
            if (auto* support = dynamic_cast<PopupSupport*>(child)) found.push_back(support);
        return found;
    }
    // Only labels directly inside the inner area are read, in child order with a newline after
    // each, so a search can span two neighbouring labels.
    static std::string labelTexts(const eng::Node* popup) {
        std::string texts;
        for (eng::Node* child : static_cast<const PopupBase*>(popup)->getInnerArea()->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child)) texts += label->getString() + "\n";
        return texts;
    }
};

TEST_F(PopupOptionTest, TwoTapsOnSoundRestoreTheEffectsAndTheIconAndLeaveTheMusic) {
    SoundMgr::SetEftVolume(1);
    // Half volume differs from both muted and full, so a sound switch that touched the music in
    // either direction would show at the end.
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
    // The volume was changed without a tap, so the icon can be right only if opening reads the
    // stored value.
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
    EXPECT_NE(labelTexts(shown[0]).find("[Images]\nBrickmoor team"), std::string::npos)
        << labelTexts(shown[0]);

    tap(shown[0]->getCloseButton());
    // The removal gets one frame to take effect before the scene is searched again.
    frames(1);
    EXPECT_TRUE(supportPopups().empty());
    // From here shown[0] is only an address to look up; the popup behind it may be gone and must
    // not be dereferenced.
    EXPECT_FALSE(scene_->popups.contains(shown[0]));

    tap(options->getSupportButton());
    ASSERT_EQ(supportPopups().size(), 1u);
    EXPECT_TRUE(supportPopups()[0]->isVisible());
}

TEST(PopupSupportCredits, ReadsTheKeyOfTheLanguageBlockOnly) {
    // One text holds the awkward cases: a comment line, a carriage return, an empty value, a value
    // containing an equals sign, and a key that is the beginning of another.
    const std::string credits =
        "# comment\n[ko]\nimages_author=팀\r\nsounds_source=\n[en]\nimages_author=Team=One\nimages=x\n";
    const struct {
        const char* language;
        const char* key;
        const char* text;
    } cases[] = {
        {"ko", "images_author", "팀"}, {"en", "images_author", "Team=One"},
        {"en", "images", "x"},         {"ko", "sounds_source", ""},
        {"ko", "images", ""},          {"fr", "images_author", ""},
    };
    // "Team=One" shows that a line is split at its first equals sign; "images" under ko stays
    // empty although images_author is there and the en block has the key.
    for (const auto& c : cases)
        EXPECT_EQ(PopupSupport::CreditText(credits, c.language, c.key), c.text) << c.language << " " << c.key;
}
