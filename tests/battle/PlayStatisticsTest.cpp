// The statistics the battle keeps in the profile: kills by stage mode, gold earned (which also feeds
// the time-away rate), draws, defeats, real play time and the highest stage, kept across a restart.
#include "BattleTestFixture.h"
#include "battle/EnemyNode.h"
#include "screens/GachaPurchase.h"

class PlayStatisticsTest : public BattleTest {};

TEST_F(PlayStatisticsTest, AKillADrawADefeatGoldAndPlayTimeAreCountedAndKeptAcrossARestart) {
    GameScene* scene = startScene();
    // No weapons: only the kill made here counts.
    for (int slot = 1; slot <= GameScene::kSlotCount; ++slot)
        user()->setAmmoSlotUniqueIndex(slot, 0);
    scene->drawAmmoNodeSlot();
    frames(1);
    const PlayStatistics before = user()->stats;
    const double gold = user()->getGoods(GOODS_GOLD);

    user()->stageMode = STAGE_MODE_FEW;
    scene->createEnemy();
    EnemyNode* enemy = scene->enemies.back();
    enemy->hit(nullptr, enemy->getHp(), 0);
    advance(2);  // the dropped gold lands
    EXPECT_EQ(user()->stats.kills[STAGE_MODE_FEW], before.kills[STAGE_MODE_FEW] + 1);
    EXPECT_EQ(user()->stats.kills[STAGE_MODE_NORMAL], before.kills[STAGE_MODE_NORMAL]);
    const double earned = user()->getGoods(GOODS_GOLD) - gold;
    ASSERT_GT(earned, 0);
    EXPECT_EQ(user()->stats.goldEarned, before.goldEarned + earned);
    EXPECT_DOUBLE_EQ(user()->away.window.goldPerSecond(), earned / 600) << "the kill's gold feeds the rate";
    EXPECT_NEAR(user()->stats.playSeconds, before.playSeconds + 2, 0.05);

    user()->setGoods(GOODS_COIN, 1e6, false);
    const GachaPurchase::Offer tenDraw = GachaPurchase::GetOffer(ITEM_AMMO, 2);
    ASSERT_TRUE(GachaPurchase::Buy(ITEM_AMMO, 2).outcome.isDone());
    EXPECT_EQ(user()->stats.draws, before.draws + tenDraw.count) << "each item drawn counts";

    scene->hitWall(1e15, {375, GameScene::kWallTop});
    scene->hitWall(1e15, {375, GameScene::kWallTop});
    EXPECT_EQ(user()->stats.defeats, before.defeats + 1) << "one defeat, however many blows";

    user()->setStageLevel(50);
    frames(1);
    user()->setStageLevel(10);
    frames(1);
    EXPECT_EQ(user()->stats.highestLevel, 50) << "the highest stays when the stage steps back";

    user()->saveAllData();
    const PlayStatistics kept = user()->stats;
    ShutDownGameScene();
    prepareEngine();
    startScene();
    EXPECT_EQ(user()->stats, kept);
}
