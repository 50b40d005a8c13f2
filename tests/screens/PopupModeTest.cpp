// The stage-mode popup opened from the battle's stage button: the chosen mode reaches the battle's
// spawning and the stage button, out-of-range tags are clamped, and the previews follow the stage and
// the mode.
#include "screens/PopupMode.h"

#include "ScreenSceneFixture.h"
#include "app/ScriptRunner.h"
#include "battle/EnemyNode.h"
#include "catalogue/GameMgr.h"
#include "catalogue/InfoEnemy.h"
#include "ui/KvUtil.h"
#include "ui/TextButton.h"

// Reaches the popup the way a player does, through the scene that ScreenSceneTest starts, so these
// helpers work only after its SetUp has run.
class PopupModeTest : public ScreenSceneTest {
protected:
    // EXPECT_TRUE does not stop the test: if the popup is missing or of another type, the failure
    // is recorded and null is still returned to the caller.
    PopupMode* openModes() {
        tap(scene_->getStageButton());
        PopupMode* modes = popup<PopupMode>("PopupMode");
        EXPECT_TRUE(modes && modes->isVisible());
        return modes;
    }
    // Preview 0 is the first enemy kind and 1 the second; value 0 is the attack text and 1 the HP
    // text.
    static std::string valueText(PopupMode* modes, int preview, int value) {
        return modes->getValueLabel(preview, value)->getString();
    }
};

TEST_F(PopupModeTest, TheChosenModeSetsTheSpawnIntervalAndCountAndTheStageButton) {
    const struct {
        int mode;
        float interval;
        const char* buttonName;
    } cases[] = {{0, 4.0f, "ModeFew"}, {2, 0.25f, "ModeMany"}, {1, 1.0f, "ModeNormal"}};
    // Over 8 seconds the three intervals give 2, 32 and 8 expected spawns, far enough apart to
    // tell the modes from each other.
    const float seconds = 8;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        PopupMode* modes = openModes();
        const eng::Node* named = ScriptRunner::findTappableNode(c.buttonName);
        ASSERT_EQ(named, modes->getModeButton(c.mode));
        tap(named);
        EXPECT_EQ(user()->getStageMode(), c.mode);
        EXPECT_EQ(modes->getSelectionFrame()->getPosition(), modes->getModeButton(c.mode)->getPosition());
        tap(modes->getCloseButton());
        EXPECT_FALSE(modes->isVisible());
        const std::string modeName = GameMgr::GetStageModeName(static_cast<StageMode>(c.mode));
        // rfind from position 0 matches only at the start, and the added newline makes the mode
        // name fill the whole first line.
        EXPECT_EQ(scene_->getStageButton()->getLabel()->getString().rfind(modeName + "\n", 0), 0u)
            << "the stage button is redrawn when the popup closes";

        EXPECT_FLOAT_EQ(GameMgr::GetStageModeDelay(), c.interval);
        EXPECT_EQ(GameMgr::GetStageModeCount(), 1);
        // The spawn already timed under the last mode comes first; from then on the new interval.
        scene_->deleteAllEnemy();
        // The wait is bounded, so a battle that never spawns fails the count below instead of
        // hanging the test.
        for (int frame = 0; frame < 300 && scene_->enemies.empty(); ++frame)
            frames(1);
        const std::size_t before = scene_->enemies.size();
        advance(seconds);
        // The difference equals the spawns only because SetUp empties the weapon slots, so nothing
        // is killed meanwhile.
        const auto spawned = static_cast<int>(scene_->enemies.size() - before);
        // One spawn may fall on either side of the window: at 4 seconds, 1 to 3 enemies pass, but
        // none fails.
        EXPECT_NEAR(spawned, seconds / c.interval, 1);
        for (EnemyNode* enemy : scene_->enemies)
            EXPECT_EQ(enemy->getEnemyMode(), c.mode);
    }
}

TEST_F(PopupModeTest, TagsOutsideTheModesAreClamped) {
    PopupMode* modes = openModes();
    eng::RefPtr<eng::Node> sender(eng::Node::create());
    for (const auto& [tag, mode] : {std::pair{-1, 0}, std::pair{5, 2}, std::pair{1, 1}}) {
        // A bare node can carry tags that no mode button has: -1 ends as mode 0 and 5 as mode 2.
        sender->setTag(tag);
        modes->onClick_Mode(sender.get());
        EXPECT_EQ(user()->getStageMode(), mode) << tag;
    }
}

TEST_F(PopupModeTest, ThePreviewShowsOneFigureForOneKindAndFollowsTheMode) {
    user()->setStageLevel(1);
    // Guards the premise: if the catalogue gave stage 1 two kinds, the hidden second preview would
    // no longer be right.
    ASSERT_EQ(GameMgr::GetStageEnemy(1, 1), GameMgr::GetStageEnemy(1, 2));
    PopupMode* modes = openModes();
    EXPECT_FALSE(modes->getPreview(1)->getParent()->isVisible()) << "both kinds are the same";

    modes->hidePopup();
    user()->setStageLevel(60);
    ASSERT_NE(GameMgr::GetStageEnemy(60, 1), GameMgr::GetStageEnemy(60, 2));
    modes = openModes();
    EXPECT_TRUE(modes->getPreview(1)->getParent()->isVisible());
    // Previews count from 0 but stage enemies from 1, so preview 1 shows enemy 2.
    EXPECT_EQ(modes->getPreview(1)->getEnemyType(), GameMgr::GetStageEnemy(60, 2));

    tap(modes->getModeButton(0));
    const std::string strongAttack = valueText(modes, 0, 0);
    const std::string strongHp = valueText(modes, 0, 1);
    tap(modes->getModeButton(2));
    EXPECT_NE(valueText(modes, 0, 0), strongAttack);
    EXPECT_NE(valueText(modes, 0, 1), strongHp);
    const EnemyNode* preview = modes->getPreview(0);
    // The expected HP is worked out from the preview's own grade and level, then shortened in
    // place like the label's number; find allows other text around it.
    const double hp =
        preview->getInfo()->getMaxHp(preview->getEnemyGrade(), preview->getEnemyLevel(), STAGE_MODE_MANY);
    std::string hpText = KvUtil::ToString(hp);
    KvUtil::ConvertToShort(hpText);
    EXPECT_NE(valueText(modes, 0, 1).find(hpText), std::string::npos) << valueText(modes, 0, 1);
}
