// Shared set-up of the unit tests of the battle: the battle fixture's real game scene with its own
// loop stopped, so nothing spawns or heals, empty slots, a wall that cannot fall and a fixed seed. Each
// test places its enemies and arms its slots.
#pragma once

#include <initializer_list>
#include <utility>

#include "BattleTestFixture.h"
#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/GameScene.h"
#include "battle/ThrowObject.h"
#include "catalogue/GameMgr.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "profile/KvEncrypt.h"
#include "profile/UserInfo.h"

class BattleUnitsTest : public BattleTest {
protected:
    static constexpr std::uint32_t kSeed = 20261223;

    void SetUp() override {
        BattleTest::SetUp();
        startBattle();
    }

    // The same battle again on a fresh scene on a screen of that width.
    void restartOnScreen(float width) {
        ShutDownGameScene();
        prepareEngine(width);
        startBattle();
    }

    // The real scene with its own loop stopped, empty slots and a wall that cannot fall.
    void startBattle() {
        scene_ = startScene();
        ASSERT_NE(scene_, nullptr);
        frames(1);

        // The test runs the battle by hand from here.
        scene_->unscheduleUpdate();
        scene_->deleteAllEnemy();
        UserInfo* user = UserInfo::Instance();
        for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot) {
            user->setAmmoSlotUniqueIndex(slot, 0);
            for (int sub = 1; sub <= UserInfo::kPartSlotCount; ++sub)
                user->setPartSlotUniqueIndex(slot, sub, 0);
        }
        user->setSelectSlot(0);
        scene_->drawAmmoNodeSlot();
        // A wall that cannot fall, so that no defeat pauses the field under a test.
        user->wallHp = KvEncrypt::SimpleEncrypt(1e12);
        eng::Random::seed(kSeed);
    }

    // An enemy of that kind at `at` in the field, spawned as the scene spawns them.
    EnemyNode* addEnemy(int kind, const eng::Vec2& at, StageMode mode = STAGE_MODE_NORMAL, int grade = 1,
                        int level = 1) {
        EnemyNode* enemy = EnemyNode::create();
        scene_->getField()->addChild(enemy, 100);
        scene_->enemies.pushBack(enemy);
        enemy->setPosition(at);
        enemy->setEnemyData(static_cast<E_Enemy>(kind), grade, level, mode);
        return enemy;
    }

    // Slot `slot` armed with a new weapon of that kind, with parts (kind, grade) in part slots 1, 2, 3.
    AmmoNode* arm(int slot, int weapon, std::initializer_list<std::pair<int, int>> parts = {}) {
        UserInfo* user = UserInfo::Instance();
        const int unique = user->findAmmoUniqueIndex();
        user->addAmmo(weapon, 1, 1);
        user->setAmmoSlotUniqueIndex(slot, unique);
        int sub = 1;
        for (auto [kind, grade] : parts) {
            const int part = user->findPartUniqueIndex();
            user->addPart(kind, 1, grade);
            user->setPartSlotUniqueIndex(slot, sub++, part);
        }
        AmmoNode* ammo = scene_->getAmmoNode(slot);
        ammo->setAmmo(user->getAmmo(unique));
        return ammo;
    }

    // Selects the slot as a tap on it does (0 for none): the scene shows its cell's selection frame.
    void select(int slot) {
        UserInfo::Instance()->setSelectSlot(slot);
        scene_->drawAmmoNodeSlot();
    }

    static double wallHp() { return KvEncrypt::SimpleDecrypt(UserInfo::Instance()->wallHp); }
    static bool hurt(const EnemyNode* enemy) { return enemy->getHp() < enemy->getMaxHp(); }

    GameScene* scene_ = nullptr;
};
