/*
 * Runs the battle screen: it builds the field, wall, HUD and screen popups, then drives spawning,
 * wall HP, defeat, stage progress, saving and server requests. init() loads the tables and the
 * saved user before it builds anything, and a failed load leaves just an error popup with no frame
 * loop. After that update() splits time in two: battle matters run on time scaled by the speed
 * option, while saving, backups and the ad clock run on real time. Clicks change UserInfo, the
 * shared state, and the draw methods then copy it to the screen. Server answers come back through
 * recvServerTime() and recvDataSave(), which pass them on to the callers waiting in a queue.
 */
#include "battle/GameScene.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "battle/AmmoNode.h"
#include "battle/AppFileCheck.h"
#include "battle/BattleFiles.h"
#include "battle/EnemyNode.h"
#include "battle/GradeUpAlarm.h"
#include "battle/NotiView.h"
#include "battle/ServerLink.h"
#include "battle/StageSteps.h"
#include "battle/ThrowObject.h"
#include "catalogue/GameMgr.h"
#include "catalogue/InfoWall.h"
#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/app/Director.h"
#include "engine/base/Random.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/services/DeviceLanguage.h"
#include "engine/services/HttpResponse.h"
#include "engine/services/UserDefault.h"
#include "engine/text/Label.h"
#include "profile/KvEncrypt.h"
#include "profile/LocalClock.h"
#include "profile/UserInfo.h"
#include "screens/EquipBest.h"
#include "screens/LevelUp.h"
#include "screens/PopupBackup.h"
#include "screens/PopupGradeUp.h"
#include "screens/PopupInven.h"
#include "screens/PopupItemInfo.h"
#include "screens/PopupMission.h"
#include "screens/PopupMode.h"
#include "screens/PopupOption.h"
#include "screens/PopupReward.h"
#include "screens/PopupSelect.h"
#include "screens/PopupShop.h"
#include "screens/PopupTimeAway.h"
#include "screens/ShopPurchase.h"
#include "services/KvNative.h"
#include "services/SoundMgr.h"
#include "ui/CellItem.h"
#include "ui/CellList.h"
#include "ui/DpsText.h"
#include "ui/KvButton.h"
#include "ui/KvButtonItem.h"
#include "ui/KvLayerColor.h"
#include "ui/KvSprite.h"
#include "ui/KvUtil.h"
#include "ui/PopupBase.h"
#include "ui/PopupMgr.h"
#include "ui/SelectView.h"
#include "ui/TextButton.h"
#include "ui/ToolkitFiles.h"

namespace {

// Set by the constructor and cleared by the destructor if it still points to that scene, so while
// one scene replaces another it names the one constructed last.
GameScene* instance = nullptr;

// The ad arrays in UserInfo are read from index 1 to this number; index 0 is not used here.
constexpr int kAdItems = 4;
// Between the background at 0 and the ground and wall at 300, so enemies walk in front of the
// backdrop and pass behind the wall.
constexpr int kEnemyZ = 100;
// Kept free at both sides of the field when an enemy's x is drawn at random.
constexpr float kSpawnMargin = 50;
// Holding a stage arrow repeats its click after 0.5 s, then 0.45 s, then 0.4 s and so on. After
// ten repeats the wait is down to about 0 and the click repeats on each frame.
constexpr float kArrowRepeatStart = 0.5f;
constexpr float kArrowRepeatStep = 0.05f;
constexpr int kAlarmTag = 77;

// The wall's HP is kept in UserInfo in encrypted form. Read it here and write it with setWallHp(),
// because the raw field is not a usable number.
double wallHp() {
    return KvEncrypt::SimpleDecrypt(UserInfo::Instance()->wallHp);
}

void setWallHp(double hp) {
    UserInfo::Instance()->wallHp = KvEncrypt::SimpleEncrypt(hp);
}

// A missing wall record gives 0 instead of a crash. With a maximum of 0, healWall() returns at
// once and drawWallHp() shows 0%.
double wallStat(int kind) {
    const InfoWall* wall = UserInfo::Instance()->getWall(kind);
    return wall ? wall->getValue(wall->getLevel()) : 0;
}

}  // namespace

GameScene* GameScene::Instance() {
    return instance;
}

GameScene* GameScene::createScene() {
    return create();
}

// Two-step construction: the constructor cannot report failure, so init() does and a failed scene
// is deleted here. The returned scene is autoreleased, so a caller that wants to keep it must have
// it retained, for example by running it.
GameScene* GameScene::create() {
    auto* scene = new GameScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

GameScene::GameScene() {
    // Done before init(), so code called while the scene builds its children can already reach it
    // through Instance().
    instance = this;
}

GameScene::~GameScene() {
    // Checked apart from the instance pointer because the list is installed later, in init(). A
    // newer scene may be constructed already without having taken over the popup list.
    if (PopupList::installed() == this) PopupList::install(nullptr);
    // A scene replaced by a new one (after a restore) leaves the new one's links alone.
    if (instance == this) {
        UserInfo::setMissionNotice(nullptr);
        instance = nullptr;
    }
}

// Returns true after a load error too, because the scene must stay alive to show the popup. On
// those early exits no listener is added and scheduleUpdate() is not called, so update() never
// touches the field, overlay and labels that were not built.
bool GameScene::init() {
    if (!eng::Scene::init()) return false;
    // Made first: a return from the background asks for the time even when the tables failed.
    serverLink_ = std::make_unique<ServerLink>();
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(BattleFiles::kSpriteSheet);
    const bool tablesLoaded = GameMgr::LoadData();
    Language::LoadData();
    UserInfo::Instance()->loadData();
    visibleSize_ = eng::Director::getInstance()->getVisibleSize();
    SoundMgr::Init();
    // The number format and language first: the screens write their texts as they are built.
    applyOptions();
    SoundMgr::PlayBgm(PopupOption::kMusic);
    PopupList::install(this);
    PopupMgr::Instance()->initPopupMgr(this);
    // Nothing of the battle is built over a broken table or a missing file: the popup names it and
    // its OK ends the program.
    if (!tablesLoaded) {
        showLoadError(GameMgr::GetParseErrorTitle(), GameMgr::GetParseErrorDesc());
        return true;
    }
    if (const auto problem = AppFileCheck::FindProblem(AppFileCheck::GameFiles())) {
        showLoadError(problem->title, problem->text);
        return true;
    }

    auto* touch = eng::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    touch->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    touch->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode key, eng::Event* e) { onKeyReleased(key, e); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    scheduleUpdate();

    initUI();
    initPopup();
    checkAmmoUpGrade();
    checkPartUpGrade();
    drawAmmoNodeSlot();
    // The call before the tables were checked stopped after setting the number format and
    // language, as there was no HUD yet. This one writes the texts, goods, stage and wall HP into
    // the finished widgets.
    applyOptions();
    // Slots count from 1, so 0 means that no slot is selected. This matches the drawer, which
    // starts closed.
    UserInfo::Instance()->setSelectSlot(0);
    payPromisedVideo();
    // Uses the record as it stood at loading, not the live one, because a save moves the "last
    // seen" marks to now and the time away would be lost.
    checkTimeAway(UserInfo::Instance()->getAwayAtLoad());
    return true;
}

void GameScene::cleanup() {
    // The scene lives on until the frame ends, and answers already waiting would run in that frame.
    serverLink_ = std::make_unique<ServerLink>();
    eng::Scene::cleanup();
}

void GameScene::payPromisedVideo() {
    if (!ShopPurchase::PayPromise()) return;
    drawGoods();
    PopupMgr::Instance()->showToastPopup(Language::Lang("shop_ad_promise_paid"));
}

void GameScene::showLoadError(const std::string& title, const std::string& text) {
    PopupMgr::Instance()->showDefaultPopup(
        PopupMgr::Ok, title, text, [] { eng::Director::getInstance()->end(); }, nullptr);
    PopupMgr::Instance()->setDefaultBackClose(false);
}

// ---- The per-frame loop ----

void GameScene::update(float realDt) {
    // The battle runs on the clock of the field and the defeat overlay (their enemies, projectiles,
    // effects and countdown); the screens, toasts, HUD and the server's retry stay on real time. A video
    // plays at its own pace, whatever the battle's speed.
    const float speed =
        UserInfo::Instance()->getAdsView() ? 1.0f : static_cast<float>(UserInfo::Instance()->options.speed);
    // Set anew on each frame, so a change of the speed option or the start of a video takes effect
    // without any other call. The cast gives both list entries the same pointer type, which the
    // braced list needs.
    for (eng::Node* battle : {field_, static_cast<eng::Node*>(diePopup_)})
        battle->setTimeScale(speed);
    // From here on dt is battle time and realDt is wall-clock time. At speed 2 a frame of 0.016 s
    // counts as 0.032 s for spawning and healing, but still as 0.016 s for the saves.
    const float dt = realDt * speed;
    playedSeconds_ += dt;
    UserInfo* user = UserInfo::Instance();
    user->stats.playSeconds += realDt;
    user->stats.reach(user->getStageGrade(), user->getStageLevel());
    user->away.window.addPlay(realDt);
    updateStageChange(realDt);
    // While the defeat overlay shows, no enemy is spawned, the wall does not heal and the stage
    // does not advance. The saves, the stage-clear countdown and the second ticks below go on.
    if (!diePopup_->isVisible()) {
        updateCreateEnemy(dt);
        wallHealTimer_ -= dt;
        if (wallHealTimer_ <= 0) {
            wallHealTimer_ = GameMgr::GetWallHealCoolTime();
            // An amount of 0 asks healWall() to use the wall's own healing stat.
            healWall(0);
        }
        updateAdvance(dt);
    }
    // Counted in real time, so a faster battle does not write the save more often.
    autoSaveTimer_ += realDt;
    if (autoSaveTimer_ >= kAutoSaveInterval) {
        autoSaveTimer_ = 0;
        UserInfo::Instance()->saveAllData();
    }
    backupTimer_ += realDt;
    if (backupTimer_ >= kBackupInterval) {
        backupTimer_ = 0;
        sendDataSave();
    }
    updateStageClear(dt);
    secondTimer_ += dt;
    if (secondTimer_ >= 1) {
        // Subtracting 1 instead of setting 0 keeps the remainder, so the ticks do not drift. One
        // frame gives at most one tick: a step of 2.5 s leaves 1.5 s, which is worked off in the
        // next frames.
        secondTimer_ -= 1;
        tickSecond();
    }
    serverSecondTimer_ += realDt;
    if (serverSecondTimer_ >= 1) {
        serverSecondTimer_ -= 1;
        tickServerSecond();
    }
}

void GameScene::updateAdvance(float dt) {
    UserInfo* user = UserInfo::Instance();
    const StagePosition at{user->getStageGrade(), user->getStageLevel()};
    // Any change of stage, whether by an arrow, a retreat or this method itself, is noticed here
    // and restarts the count. This runs before the option is tested, so seconds gathered on one
    // stage are not carried to another while the option is off.
    if (!(at == advanceFrom_)) {
        advanceFrom_ = at;
        unhurtSeconds_ = 0;
    }
    if (!user->options.advance) return;
    // hitWall() sets this back to 0, so the stage moves up after kAdvanceSeconds of battle time in
    // a row without a hit on the wall.
    unhurtSeconds_ += dt;
    if (unhurtSeconds_ < kAdvanceSeconds) return;
    const StagePosition up = StageSteps::Up(at, user->getStageGradeMax());
    user->setStageGrade(up.grade);
    user->setStageLevel(up.level);
    drawStage();
}

void GameScene::updateStageClear(float dt) {
    // The countdown runs while the panel is visible and time is left. The test for time left keeps
    // the step to the next grade from happening twice.
    if (!stageCheckPopup_->isVisible() || stageClearTime_ <= 0) return;
    stageClearTime_ -= dt;
    if (stageClearTime_ <= 0) {
        stageClearTime_ = 0;
        UserInfo* user = UserInfo::Instance();
        const int grade = user->getStageGrade() + 1;
        user->setStageLevel(1);
        user->setStageGrade(grade);
        // The panel shows when the current grade has reached the highest open one, so the next
        // grade is opened here together with the move to it.
        user->setStageGradeMax(grade);
        // drawStage() calls showStageCheckPopup(), which hides the panel now that the level is
        // below the top one.
        drawStage();
    }
    stageCheckTimeLabel_->setString(KvUtil::ConvertToTime(stageClearTime_, KvUtil::MinutesSeconds));
}

// Carries the server's clock and the ad waits forward between two server answers, one real second
// at a time. The waits stop at 0, which isAd() reads as an offer that is ready.
void GameScene::tickServerSecond() {
    UserInfo* user = UserInfo::Instance();
    for (int item = 1; item <= kAdItems; ++item)
        user->adRemain[item] = std::max(0, user->adRemain[item] - 1);
    user->setServerTime(user->getServerTime() + 1);
}

// The marks are refreshed once per battle second, not on each frame. Missions and ads are looked
// up here, while the two upgrade flags are cached results of checkAmmoUpGrade() and
// checkPartUpGrade(), which must be called again after the owned items change.
void GameScene::tickSecond() {
    missionAlarm_->setVisible(isMissionClear());
    manageAlarm_->setVisible(ammoUpgradeAlarm_ || partUpgradeAlarm_);
    shopAlarm_->setVisible(isAd());
}

void GameScene::updateStageChange(float dt) {
    // An arrow hidden under a held finger (the end of the stage range was reached) no longer repeats.
    KvButtonItem* pressed = nullptr;
    for (int i = 0; i < kStageArrowCount && !pressed; ++i) {
        KvButtonItem* arrow = getStageArrow(i);
        if (arrow->isSelected() && arrow->isVisibleInTree()) pressed = arrow;
    }
    if (!pressed) {
        // Rearmed on each frame with no arrow held, so a new press starts with the full half
        // second and does not inherit the speed of the last hold.
        stageRepeatTimer_ = stageRepeatInterval_ = kArrowRepeatStart;
        return;
    }
    stageRepeatTimer_ -= dt;
    if (stageRepeatTimer_ > 0) return;
    stageRepeatInterval_ = std::max(0.0f, stageRepeatInterval_ - kArrowRepeatStep);
    stageRepeatTimer_ = stageRepeatInterval_;
    // Goes through the button's own callback, so a repeat does the same as a tap: sound, toast,
    // stage step and redraw.
    if (pressed->getClickCallback()) pressed->getClickCallback()(pressed);
}

// ---- Enemies ----

void GameScene::updateCreateEnemy(float dt) {
    spawnTimer_ -= dt;
    if (spawnTimer_ > 0) return;
    // Added to the timer instead of replacing it, so lateness does not add up: with a delay of 2 s
    // and a timer at -0.1 the next batch comes in 1.9 s.
    spawnTimer_ += GameMgr::GetStageModeDelay();
    // Removed enemies stay in the list until this sweep. It runs before the new batch so that they
    // do not count towards the limit that createEnemy() checks.
    deleteEnemy();
    createEnemy();
}

void GameScene::createEnemy() {
    // Checked once for the whole batch, not for each enemy, so the list can grow to kMaxEnemies
    // plus one batch.
    if (static_cast<int>(enemies.size()) > kMaxEnemies) return;
    UserInfo* user = UserInfo::Instance();
    const int level = user->getStageLevel();
    const int grade = user->getStageGrade();
    // Drawn once before the loop, so the enemies of one batch are all of the same kind.
    const int pick = eng::Random::rangeInt(1, 2);
    const auto kind = static_cast<E_Enemy>(GameMgr::GetStageEnemy(level, pick));
    const int count = GameMgr::GetStageModeCount();
    const auto mode = static_cast<StageMode>(user->getStageMode());
    const float fieldWidth = field_->getContentSize().width;
    const float fieldHeight = field_->getContentSize().height;
    for (int i = 0; i < count; ++i) {
        EnemyNode* enemy = EnemyNode::create();
        if (!enemy) continue;
        enemy->setVisible(true);
        const auto u = static_cast<float>(eng::Random::raw01());
        // Enemies start at the top edge at a random x inside the margins. On a field 750 wide, u =
        // 0 gives 50, u = 0.5 gives 375, and values near 1 come close to 700.
        enemy->setPosition({(fieldWidth - kSpawnMargin - kSpawnMargin) * u + kSpawnMargin, fieldHeight});
        field_->addChild(enemy, kEnemyZ);
        enemies.pushBack(enemy);
        enemy->setEnemyData(kind, grade, level, mode);
    }
}

// Takes an enemy out of the battle: weapons aiming at it lose their target, and it leaves the
// field. The caller must hold its own reference, since leaving the field and the list may release
// the last others. The caller also removes it from the list.
void GameScene::forgetEnemy(EnemyNode* enemy) {
    for (AmmoNode* slot : ammoNodes)
        if (slot->getTarget() == enemy) slot->setTarget(nullptr);
    enemy->removeAllChildren();
    enemy->removeFromParent();
}

void GameScene::deleteEnemy() {
    // In place: a removed enemy leaves its index to the next one, which is looked at next.
    for (std::size_t i = 0; i < enemies.size();) {
        // Holds the enemy across the erase, which drops the list's reference while forgetEnemy()
        // still needs the object.
        eng::RefPtr<EnemyNode> enemy = enemies.at(i);
        if (enemy->getState() != EnemyNode::Removed) {
            ++i;
            continue;
        }
        enemies.erase(i);
        forgetEnemy(enemy.get());
    }
}

// Clears the list whatever state the enemies are in, unlike deleteEnemy(), which takes just the
// removed ones. Working from the back means that no other entry has to move.
void GameScene::deleteAllEnemy() {
    while (!enemies.empty()) {
        eng::RefPtr<EnemyNode> enemy = enemies.back();
        forgetEnemy(enemy.get());
        enemies.erase(enemies.size() - 1);
    }
}

// Finds the living enemies within range whose heading lies in a sector centred on angle, in
// degrees, where width is the full opening. The bounds are wrapped once, so angle is expected
// between 0 and 360. For angle 10 and width 40 the bounds are -10 and 30, which become 350 and 30.
// As lo is then above hi, a heading passes if it is at least 350 or at most 30.
eng::RefVector<EnemyNode> GameScene::getRangeInEnemy(const eng::Vec2& position, int range, int angle,
                                                     int width) const {
    const int half = width / 2;
    int lo = angle - half;
    if (lo < 0) lo += 360;
    int hi = angle + half;
    if (hi > 360) hi -= 360;
    eng::RefVector<EnemyNode> found;
    for (EnemyNode* enemy : enemies) {
        // Enemies that are dying or already off the field are not targets any more, although they
        // may still be in the list.
        if (!enemy->isValid()) continue;
        if (position.distance(enemy->getPosition()) > static_cast<float>(range)) continue;
        // A full circle needs no heading, so the distance test alone decides.
        if (width == 360) {
            found.pushBack(enemy);
            continue;
        }
        const float heading = KvUtil::GetRotation(position, enemy->getPosition());
        // A sector of no width holds its one heading; otherwise lo = hi would read as a full wrap.
        const bool inside = width == 0 ? heading == static_cast<float>(angle)
                            : lo < hi
                                ? heading >= static_cast<float>(lo) && heading <= static_cast<float>(hi)
                                : heading >= static_cast<float>(lo) || heading <= static_cast<float>(hi);
        if (inside) found.pushBack(enemy);
    }
    return found;
}

// ---- The wall ----

void GameScene::hitWall(double damage, const eng::Vec2& position) {
    // Damage of zero or less counts as 1, so a hit always costs the wall something.
    const double taken = damage > 0 ? damage : 1;
    unhurtSeconds_ = 0;
    double hp = wallHp() - taken;
    // A hit of 30 on 20 HP gives -10, which is stored as 0, so neither the bar nor the text goes
    // negative. The full HP comes back when hideDiePopup() runs at the end of the countdown.
    if (hp <= 0) {
        showDiePopup();
        hp = 0;
    }
    setWallHp(hp);
    drawWallHp();
    showWallNumber("-" + KvUtil::ToShortString(taken), position, eng::Color3B::RED);
}

// An amount of 0 stands for the wall's healing stat; anything else is used as given. The HP is
// capped at the maximum, while the rising number shows the amount before the cap: with 95 of 100
// HP and a heal of 10, the wall ends at 100 and the text reads +10.
void GameScene::healWall(double amount) {
    const double max = wallStat(WALL_MAX_HP);
    const double hp = wallHp();
    if (hp >= max) return;
    const double heal = amount == 0 ? wallStat(WALL_HEAL) : amount;
    setWallHp(std::min(max, hp + heal));
    drawWallHp();
    showWallNumber("+" + KvUtil::ToShortString(heal), {field_->getContentSize().width * 0.5f, kWallTop},
                   eng::Color3B::GREEN);
}

void GameScene::showWallNumber(const std::string& text, const eng::Vec2& position,
                               const eng::Color3B& colour) {
    // The label comes from a pool and may carry the look of an earlier use, so text, place, size
    // and colour are all set before it rises.
    eng::Label* label = getDmgLabel();
    label->setString(text);
    label->setPosition(position);
    label->setBMFontSize(24 * UserInfo::Instance()->options.numberScale());
    label->setColor(colour);
    runFloatUp(label);
}

// ---- Defeat and recovery ----

void GameScene::showDiePopup() {
    // Counted when the overlay goes from hidden to shown, so calling this again while it is open
    // restarts the countdown without counting a second defeat.
    if (!diePopup_->isVisible()) UserInfo::Instance()->stats.defeats += 1;
    // Freezes the field, but leaves it as it is until hideDiePopup() clears it.
    KvUtil::Pause(field_);
    dieCountLabel_->setString(std::to_string(kDefeatSeconds));
    diePopup_->setVisible(true);
    // Drops a countdown that is still running, as two of them would both write the label and close
    // the overlay twice.
    diePopup_->stopAllActions();
    std::vector<eng::Action*> steps;
    // Builds one wait and one label change per second. If kDefeatSeconds were 3, the label would
    // show 3 at once, 2 after one second and 1 after two, and the overlay would close after three.
    // The actions run on the overlay's clock, so a faster battle also shortens this wait.
    for (int shown = kDefeatSeconds - 1; shown >= 1; --shown) {
        steps.push_back(eng::DelayTime::create(1));
        steps.push_back(
            eng::CallFunc::create([this, shown] { dieCountLabel_->setString(std::to_string(shown)); }));
    }
    steps.push_back(eng::DelayTime::create(1));
    steps.push_back(eng::CallFunc::create([this] { hideDiePopup(); }));
    diePopup_->runAction(eng::Sequence::createWithVector(steps));
    // Not over a screen the player is using: the next defeat offers it instead.
    const UserInfo* user = UserInfo::Instance();
    const bool screenShown =
        std::any_of(popups.begin(), popups.end(), [](const PopupBase* popup) { return popup->isVisible(); });
    if (!user->hints.defeatAnswered && !user->options.retreat && !screenShown) offerRetreat();
}

void GameScene::offerRetreat() {
    // Both answers mark the question as answered, so it is not asked again. A no leaves the
    // retreat option as it was and does not switch it off.
    const auto answer = [](bool retreat) {
        UserInfo* user = UserInfo::Instance();
        user->hints.defeatAnswered = true;
        user->options.retreat = user->options.retreat || retreat;
        user->saveData(SAVE_PROGRESS);
    };
    PopupMgr::Instance()->showDefaultPopup(
        PopupMgr::YesNoTop, Language::Lang("defeat_hint_title"), Language::Lang("defeat_hint_desc"),
        [answer] { answer(true); }, [answer] { answer(false); });
}

// Ends a defeat and resets the battle. The wall, enemies, targets and shots are put in order while
// the field is still paused, and it resumes once nothing from the lost fight is left to act. A
// retreat comes last, so its stage applies to the next spawns.
void GameScene::hideDiePopup() {
    diePopup_->stopAllActions();
    diePopup_->setVisible(false);
    setWallHp(wallStat(WALL_MAX_HP));
    drawWallHp();
    deleteAllEnemy();
    for (AmmoNode* slot : ammoNodes) {
        // forgetEnemy() has cleared the targets that were in the enemy list. This clears whatever
        // is left and stops the slot's running actions.
        slot->setTarget(nullptr);
        slot->stopAllActions();
    }
    while (!throwObjects.empty()) {
        // Keeps the shot alive until it has left the list, because removing it from its parent
        // drops a reference.
        eng::RefPtr<ThrowObject> shot = throwObjects.back();
        shot->removeObject();
        shot->removeAllChildren();
        shot->removeFromParent();
        throwObjects.eraseObject(shot.get());
    }
    KvUtil::Resume(field_);
    if (UserInfo::Instance()->options.retreat) retreatAfterDefeat();
}

void GameScene::retreatAfterDefeat() {
    UserInfo* user = UserInfo::Instance();
    const StagePosition back = StageSteps::Retreat({user->getStageGrade(), user->getStageLevel()});
    // Just the level is taken over, so a defeat leaves the player in the same grade.
    user->setStageLevel(back.level);
    drawStage();
    PopupMgr::Instance()->showToastPopup(
        TextFormat::Format(Language::Lang("level_retreat_info"), std::to_string(back.level)));
}

// ---- Stage ----

void GameScene::onClick_Stage(eng::Node* sender) {
    SoundMgr::PlayEft(toolkit::kClickSound);
    UserInfo* user = UserInfo::Instance();
    // Tag 0 is the stage button, which opens the mode screen; tag 1 is a left arrow and tag 2 a
    // right arrow. The HUD and the defeat overlay share this handler, so the stage can also be
    // changed during the countdown.
    const int tag = sender->getTag();
    if (tag == 0) {
        if (PopupBase* popup = getPopup("PopupMode")) {
            popup->showPopup();
            // The mode may have been changed on that screen, and the stage button shows its name,
            // so the text is rebuilt on closing.
            popup->setHideCallback([this] { drawStage(); });
        } else {
            showMissingScreen("PopupMode");
        }
        return;
    }
    const StagePosition at{user->getStageGrade(), user->getStageLevel()};
    PopupMgr::Instance()->showToastPopup(
        Language::Lang(tag == 1 ? "level_decrement_info" : "level_increment_info"));
    const StagePosition to = tag == 1 ? StageSteps::Down(at) : StageSteps::Up(at, user->getStageGradeMax());
    user->setStageGrade(to.grade);
    user->setStageLevel(to.level);
    drawStage();
}

void GameScene::showStageCheckPopup() {
    UserInfo* user = UserInfo::Instance();
    // The panel belongs to the last level of the highest open grade. drawStage() calls this on
    // each redraw, so leaving that stage hides the panel again.
    if (user->getStageLevel() >= kTopStageLevel && user->getStageGrade() >= user->getStageGradeMax()) {
        stageCheckNextLabel_->setString(TextFormat::Format(
            Language::Lang("stage_clear_next"), GameMgr::GetStageGradeName(user->getStageGrade() + 1)));
        // An open panel keeps its countdown; otherwise each redraw would start it anew. The text
        // above is written before this test, so it still follows a change of language or grade.
        if (stageCheckPopup_->isVisible()) return;
        stageClearTime_ = kStageClearSeconds;
        stageCheckPopup_->setVisible(true);
        stageCheckTitleLabel_->setString(Language::Lang("stage_clear_title"));
        stageCheckTimeLabel_->setString(KvUtil::ConvertToTime(kStageClearSeconds, KvUtil::MinutesSeconds));
        // The endless pulse was started paused in initStageCheckPanel(), and it is resumed and
        // paused together with the panel.
        for (eng::Label* label : {stageCheckTitleLabel_, stageCheckTimeLabel_, stageCheckNextLabel_})
            label->resume();
    } else {
        stageCheckPopup_->setVisible(false);
        for (eng::Label* label : {stageCheckTitleLabel_, stageCheckTimeLabel_, stageCheckNextLabel_})
            label->pause();
    }
}

// ---- Back key ----

void GameScene::onKeyReleased(eng::KeyCode key, eng::Event*) {
    // The back key closes one thing at a time: first the message popup, then the first visible
    // screen in the list. With neither open it asks whether to quit, and a yes saves everything
    // before the program ends.
    if (key != eng::KeyCode::KEY_BACK) return;
    PopupMgr* manager = PopupMgr::Instance();
    if (manager->isDefaultPopup()) {
        manager->hideDefaultPopup();
        return;
    }
    for (PopupBase* popup : popups) {
        if (popup->isVisible()) {
            // Hiding reorders the list; nothing more is read from it.
            eng::RefPtr<PopupBase> shown = popup;
            shown->hidePopup();
            return;
        }
    }
    manager->showDefaultPopup(
        PopupMgr::YesNoTop, Language::Lang("close_game_name"), Language::Lang("close_game_desc"),
        [] {
            UserInfo::Instance()->saveAllData();
            eng::Director::getInstance()->end();
        },
        nullptr);
}

// ---- Pools and alarms ----

eng::Label* GameScene::getDmgLabel() const {
    return pools_.getDmgLabel();
}

eng::Label* GameScene::getDropText() const {
    return pools_.getDropText();
}

eng::Sprite* GameScene::getDropIcon() const {
    return pools_.getDropIcon();
}

void GameScene::runFloatUp(eng::Label* label) const {
    pools_.floatUp(label);
}

bool GameScene::isMissionClear() const {
    for (int type = 1; type <= UserInfo::kMissionCount; ++type)
        if (UserInfo::Instance()->isMissionClear(type)) return true;
    return false;
}

bool GameScene::isAd() const {
    const UserInfo* user = UserInfo::Instance();
    // Before the server has answered, the remaining times cannot be relied on, so no offer is
    // announced.
    if (!user->getServerTimeRecv()) return false;
    for (int item = 1; item <= kAdItems; ++item)
        if (user->adRemain[item] < 1) return true;
    return false;
}

void GameScene::checkAmmoUpGrade() {
    ammoUpgradeAlarm_ = GradeUpAlarm::check(UserInfo::Instance()->getAmmoVector());
}

void GameScene::checkPartUpGrade() {
    partUpgradeAlarm_ = GradeUpAlarm::check(UserInfo::Instance()->getPartVector());
}

void GameScene::drawOwnedItems(ItemType type) {
    // Anything other than ammo is treated as parts. The drawer is redrawn only if it has been
    // built.
    if (type == ITEM_AMMO)
        checkAmmoUpGrade();
    else
        checkPartUpGrade();
    if (selectView_) selectView_->drawUI();
}

// ---- Server requests ----

namespace {
// Names the scheduled retry so that it can be found and cancelled; at most one is pending under
// this key.
constexpr const char* kTimeRetryKey = "serverTimeRetry";
}  // namespace

void GameScene::sendServerTime(ServerTimeCallback callback) {
    if (callback) serverTimeCallbacks_.push_back(std::move(callback));
    // This request stands for a retry that was due.
    unschedule(kTimeRetryKey);
    // From here until the answer arrives isAd() reports no offer, because the clock counts as
    // unknown.
    UserInfo::Instance()->setServerTimeRecv(false);
    serverLink_->requestTime([this](const eng::HttpResponse& response) { recvServerTime(response); });
}

void GameScene::recvServerTime(const eng::HttpResponse& response) {
    const std::optional<unsigned int> time = ServerLink::parseServerTime(response);
    if (time) {
        UserInfo::Instance()->setServerTimeRecv(true);
        UserInfo::Instance()->setServerTime(*time);
        settingAdsTime(*time);
        unschedule(kTimeRetryKey);
        timeRetryDelay_ = kTimeRetryFirst;
    } else if (!UserInfo::Instance()->getServerTimeRecv() &&
               !eng::Director::getInstance()->getScheduler()->isScheduled(kTimeRetryKey, this)) {
        // Without a clock the ad offers stay shut, and nothing else would ask again before the next
        // return from the background.
        scheduleOnce([this](float) { sendServerTime({}); }, timeRetryDelay_, kTimeRetryKey);
        // Doubled after scheduling, so the wait just set still uses the old value. With a first
        // delay of 5 and a limit of 60 the waits would be 5, 10, 20, 40, 60 and then 60 again; a
        // good answer sets the delay back to the first one.
        timeRetryDelay_ = std::min(timeRetryDelay_ * 2, kTimeRetryLongest);
    }
    // Every caller still waiting hears this answer once; callbacks may send a new request meanwhile.
    std::vector<ServerTimeCallback> waiting;
    waiting.swap(serverTimeCallbacks_);
    for (ServerTimeCallback& callback : waiting)
        callback(time.has_value());
}

void GameScene::settingAdsTime(unsigned int serverTime) {
    UserInfo* user = UserInfo::Instance();
    for (int item = 1; item <= kAdItems; ++item) {
        // The difference is read as a signed number, so an end time that has passed turns negative
        // and is raised to 0. An end of 130 at server time 100 leaves 30; an end of 100 at server
        // time 130 gives -30 and so 0.
        const auto left = static_cast<int>(user->adTimer[item] - serverTime);
        user->adRemain[item] = std::max(0, left);
    }
}

void GameScene::sendDataSave(BackupCallback callback) {
    if (callback) backupCallbacks_.push_back(std::move(callback));
    // One upload runs at a time. A caller that comes during it has already joined the queue above
    // and hears the outcome of the running upload.
    if (backupInFlight_) return;
    backupInFlight_ = true;
    UserInfo::Instance()->saveData(SAVE_PROGRESS);
    // The upload carries the stored texts, so they must be written now, not at the end of the frame.
    UserInfo::Instance()->flushSaves();
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    const std::string progress = settings->getStringForKey(UserInfo::kProgressKey);
    const std::string goods = settings->getStringForKey(UserInfo::kGoodsKey);
    serverLink_->sendBackup(
        ServerLink::backupBody(KvNative::GetDeviceID(), progress, goods, ServerLink::uploadKey()),
        [this](const eng::HttpResponse& response) { recvDataSave(response); });
}

void GameScene::recvDataSave(const eng::HttpResponse& response) {
    // Cleared before the callbacks run, so one of them may start a new upload.
    backupInFlight_ = false;
    const BackupOutcome outcome = ServerLink::backupOutcome(response);
    BackupStatus::Record(outcome, LocalClock::Now());
    std::vector<BackupCallback> waiting;
    waiting.swap(backupCallbacks_);
    for (BackupCallback& callback : waiting)
        callback(outcome);
}

// ---- Time away and statistics ----

void GameScene::checkTimeAway(const TimeAwayRecord& seen) {
    // Copied now because a save made while the request is under way would move the marks in the
    // live record. If a second check starts before the answer, its record replaces this one, and
    // the first answer settles it.
    awaySeen_ = seen;
    awayCheckedAt_ = LocalClock::Now();
    sendServerTime([this](bool ok) { settleTimeAway(ok); });
}

void GameScene::returnFromBackground() {
    checkTimeAway(UserInfo::Instance()->away);
}

void GameScene::settleTimeAway(bool serverAnswered) {
    // Each record is settled once: it is taken out here, so a second queued callback finds
    // nothing. With the option off the record is dropped without payment.
    if (!awaySeen_) return;
    const TimeAwayRecord seen = *awaySeen_;
    awaySeen_.reset();
    UserInfo* user = UserInfo::Instance();
    if (!user->options.timeAway) return;
    // The server's clock as it stood when the check began, the answer's wait taken off.
    std::optional<unsigned int> serverNow;
    if (serverAnswered) {
        // If the device clock was set back during the wait, the difference is negative and counts
        // as 0.
        const long long waited = std::max(0LL, LocalClock::Now() - awayCheckedAt_);
        // The server clock is unsigned, so no more than its own value is taken off and it cannot
        // wrap round. A server time of 1000 after a wait of 3 s gives 997.
        serverNow = user->getServerTime() -
                    static_cast<unsigned int>(std::min<long long>(waited, user->getServerTime()));
    }
    // Also called without a server time, so a failed request does not by itself rule out a
    // payment; Measure() decides with the value left empty.
    const std::optional<TimeAway::Payment> payment = TimeAway::Measure(seen, awayCheckedAt_, serverNow);
    if (!payment) return;
    timeAwayPaid_ = payment;
    // The save also moves the "last seen" marks to now, so this time is never paid again.
    user->addGoods(GOODS_GOLD, payment->gold);
    user->saveAllData();
    drawGoods();
    // The gold is credited and saved before the popup is made, so the payment stands even if the
    // popup cannot be created.
    if (PopupTimeAway* popup = PopupTimeAway::create(payment->seconds, payment->gold)) addPopup(popup, true);
}

void GameScene::countKill(StageMode mode) {
    UserInfo::Instance()->stats.addKill(mode);
}

void GameScene::countBattleGold(double amount) {
    // Together with addPlay() in update(), this collects battle gold and real play seconds in the
    // same window.
    UserInfo::Instance()->away.window.addGold(amount);
}

// ---- HUD ----

namespace {

const eng::Color3B kDark{10, 0, 0};
const eng::Color3B kWallColour{64, 61, 57};
const eng::Color3B kLight{225, 225, 225};
const eng::Color3B kGrey{128, 128, 128};
const eng::Color4B kOutline{0, 0, 0, 255};

// Never returns null: if the font label cannot be made, an empty label takes its place, without
// the text. The callers rely on this and use the result unchecked.
eng::Label* makeLabel(const std::string& text, float size, eng::Node* parent, const eng::Vec2& at) {
    eng::Label* label = eng::Label::createWithTTF(text, toolkit::kMainFont, size);
    if (!label) label = eng::createAutoreleased<eng::Label>();
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

eng::Scale9Sprite* makeBox(const char* frame, const eng::Size& size, const eng::Color3B& colour,
                           const eng::Rect& capInsets = {}) {
    eng::Scale9Sprite* box = eng::Scale9Sprite::createWithSpriteFrameName(frame, capInsets);
    box->setContentSize(size);
    box->setColor(colour);
    return box;
}

}  // namespace

// Makes one stage arrow for the HUD or the defeat overlay. The tag tells onClick_Stage() the
// direction, 1 for down and 2 for up. The button's area is the picture enlarged by half, so 40 x
// 40 becomes 60 x 60.
KvButtonItem* GameScene::makeArrow(const char* frame, int tag, float pressFrom, float pressTo,
                                   const eng::Color3B& normal, const eng::Color3B& disabled) {
    KvButtonItem* arrow =
        KvButtonItem::createWithSpriteFrame(frame, [this](KvButtonItem* item) { onClick_Stage(item); });
    const eng::Size size = arrow->getContentSize();
    arrow->setContentSize({size.width * 1.5f, size.height * 1.5f});
    arrow->setTag(tag);
    arrow->actionScale(0.05f, pressFrom, pressTo, pressFrom);
    arrow->actionColor(0, normal, normal, disabled);
    return arrow;
}

// Builds the HUD from back to front by z-order: backdrop 0, field 5, button bar 100, defeat and
// stage-clear panels 200, goods counters 400 and notices 401. The label pools come last because
// they are built into the field, which must exist by then.
void GameScene::initUI() {
    const float W = visibleSize_.width;
    const float H = visibleSize_.height;

    notiView_ = NotiView::create();
    notiView_->setAnchorPoint({0.5f, 1});
    notiView_->setPosition({W / 2, H});
    addChild(notiView_, 401);
    // The callback holds this scene, so the destructor must take it back unless a newer scene has
    // set its own.
    UserInfo::setMissionNotice(
        [this](int, const std::string& title, const std::string& text) { notiView_->showView(title, text); });

    eng::Scale9Sprite* backdrop = makeBox(toolkit::kDotFrame, visibleSize_, kLight);
    backdrop->setPosition({W / 2, H / 2});
    addChild(backdrop);

    initGoodsCounters();
    initButtonBar();
    initField();
    initDiePopup();
    initStageCheckPanel();
    pools_.build(field_);
}

// The goods counters: gold, coin, ruby.
void GameScene::initGoodsCounters() {
    const float W = visibleSize_.width;
    const float H = visibleSize_.height;
    const struct {
        int goods;
        float x;
        float width;
        const char* text;
    } counters[] = {{GOODS_GOLD, W / 2 - 345, 140, "888.88K"},
                    {GOODS_COIN, W / 2 - 175, 110, "999.99K"},
                    {GOODS_RUBY, W / 2 - 35, 110, "999.99K"}};
    for (const auto& counter : counters) {
        eng::Scale9Sprite* box = makeBox(toolkit::kCircle16Frame, {counter.width, 40}, kDark, {7, 7, 2, 2});
        box->setAnchorPoint({0, 0.5f});
        box->setPosition({counter.x, H - 36});
        addChild(box, 400);
        eng::Sprite* icon =
            eng::Sprite::createWithSpriteFrameName(GameMgr::GetResourcesPath(RESOURCES_GOODS, counter.goods));
        icon->setPosition({0, 20});
        box->addChild(icon);
        const float centre = counter.width * 0.56f;
        // The text is a placeholder until drawGoods() runs. Labels and their room are stored under
        // the goods number, which showGoodsCount() uses to find them.
        goodsLabels_[counter.goods] = makeLabel(counter.text, 26, box, {centre, 20});
        // The label, centred where it is, must keep clear of the icon and of the box's right end.
        const float iconRight = icon->getContentSize().width / 2;
        // The label grows to both sides of its centre, so the smaller side counts twice. For gold
        // the box is 140 wide and the centre is at 78.4. With an icon 40 wide, 58.4 is free on the
        // left and 61.6 on the right, so the room is 116.8.
        goodsLabelRoom_[counter.goods] = 2 * std::min(centre - iconRight, counter.width - centre);
    }
}

void GameScene::showGoodsCount(int goods, const std::string& text) {
    eng::Label* label = goodsLabels_[goods];
    label->setString(text);
    // Shrunk as a whole when a long amount (coins and rubies show every digit) would not fit its box.
    const float width = label->getContentSize().width;
    const float room = goodsLabelRoom_[goods];
    // The smaller of the player's number scale and the scale that fits wins. With a room of 116.8,
    // a text 146 wide is shown at no more than 0.8.
    label->setScale(std::min(UserInfo::Instance()->options.numberScale(), room / width));
}

// The button bar: stage button, its arrows and the four top buttons with their alarm marks.
void GameScene::initButtonBar() {
    const float W = visibleSize_.width;
    const float H = visibleSize_.height;
    KvButton* bar = KvButton::create();
    bar->setPosition({0, 0});
    addChild(bar, 100);
    stageButton_ = TextButton::create({240, 72}, [this](KvButtonItem* item) { onClick_Stage(item); });
    stageButton_->setTag(0);
    stageButton_->actionScale(0.05f, 1, 0.9f, 1);
    stageButton_->actionColor(0.05f, eng::Color3B::WHITE, kGrey, eng::Color3B::WHITE);
    stageButton_->setOpacity(225);
    stageButton_->setPosition({W / 2, H - 110});
    bar->addChild(stageButton_);
    hudLeftArrow_ = makeArrow(toolkit::kLeftArrowFrame, 1, 1, 0.9f, kWallColour, kDark);
    hudRightArrow_ = makeArrow(toolkit::kRightArrowFrame, 2, 1, 0.9f, kWallColour, kDark);
    hudLeftArrow_->setPosition({W / 2 - 152, H - 110});
    hudRightArrow_->setPosition({W / 2 + 152, H - 110});
    for (KvButtonItem* arrow : {hudLeftArrow_, hudRightArrow_}) {
        arrow->setOpacity(225);
        bar->addChild(arrow);
    }
    speedButton_ = TextButton::create({110, 64}, [this](KvButtonItem*) { onClick_Speed(); });
    speedButton_->setName("Speed");
    speedButton_->actionScale(0.05f, 1, 0.9f, 1);
    speedButton_->setOpacity(225);
    speedButton_->setPosition({W / 2 - 290, H - 110});
    bar->addChild(speedButton_);
    // Each row holds the address of the member that will point to its alarm mark, so one loop can
    // fill all four. The names are what onClick_Popup() and getTopButton() compare with, so a
    // change here must be made there too.
    const struct {
        const char* name;
        const char* icon;
        eng::Sprite** alarm;
    } tops[] = {{"AMMO", BattleFiles::kManageFrame, &manageAlarm_},
                {"MISSION", BattleFiles::kMissionFrame, &missionAlarm_},
                {"SHOP", BattleFiles::kShopFrame, &shopAlarm_},
                {"OPTION", BattleFiles::kOptionFrame, &optionAlarm_}};
    float x = W / 2 + 125;
    for (const auto& top : tops) {
        KvButtonItem* button = KvButtonItem::createWithSpriteFrame(
            toolkit::kCircle72Frame, [this](KvButtonItem* item) { onClick_Popup(item); });
        button->setName(top.name);
        button->actionScale(0.05f, 0.8f, 0.7f, 0.8f);
        button->getBackground()->setColor(kWallColour);
        button->createIcon(top.icon, true);
        button->getIcon()->setScale(1.2f);
        const eng::Size size = button->getContentSize();
        eng::Sprite* alarm = eng::Sprite::createWithSpriteFrameName(toolkit::kCircle16Frame);
        alarm->setColor(eng::Color3B::RED);
        alarm->setPosition({size.width - 12, size.height - 12});
        alarm->setVisible(false);
        button->addChild(alarm, 10, kAlarmTag);
        *top.alarm = alarm;
        button->setPosition({x, H - 36});
        x += 70;
        bar->addChild(button);
        topButtons_.push_back(button);
    }
}

// The field with its ground, the wall and its slots, the wall HP bar, the drawer and the info box.
void GameScene::initField() {
    const float W = visibleSize_.width;
    const float H = visibleSize_.height;
    field_ = eng::Node::create();
    field_->setContentSize({kFieldWidth, H});
    field_->setAnchorPoint({0.5f, 0});
    field_->setPosition({W / 2, 0});
    // The tag records whether the weapon drawer is open: 0 is closed, 1 is open. onTouchEnded()
    // reads it.
    field_->setTag(0);
    addChild(field_, 5);
    eng::Sprite* ground = eng::Sprite::create(BattleFiles::kGroundPicture);
    ground->setColor(kWallColour);
    ground->setAnchorPoint({0.5f, 0});
    ground->setPosition({375, 0});
    field_->addChild(ground, 300);
    eng::Sprite* background = eng::Sprite::create(BattleFiles::kBackdropPicture);
    background->setAnchorPoint({0.5f, 0});
    background->setPosition({375, 0});
    field_->addChild(background, 0);
    wall_ = makeBox(toolkit::kDotFrame, {W, kWallTop}, kWallColour);
    wall_->setAnchorPoint({0.5f, 0});
    wall_->setPosition({375, 0});
    field_->addChild(wall_, 300);

    for (int slot = 1; slot <= kSlotCount; ++slot) {
        AmmoNode* ammo = AmmoNode::create();
        ammo->setSlot(slot);
        ammo->getCell()->setName("Slot" + std::to_string(slot));
        ammo->getCell()->setCallback([this](CellItem* cell) { onClick_AmmoNode(cell); });
        // Places the slots 150 apart from W / 2 - 300, so slot 1 is at W / 2 - 300 and slot 3 at W
        // / 2.
        ammo->setPosition({W / 2 - 300 + 150 * static_cast<float>(slot - 1), 104});
        wall_->addChild(ammo);
        ammoNodes.pushBack(ammo);
    }

    wallHpBarBack_ = eng::Sprite::createWithSpriteFrameName(BattleFiles::kWallBarBackFrame);
    wallHpBarBack_->setColor(kDark);
    wallHpBarBack_->setPosition({W / 2, kWallTop - 20});
    wall_->addChild(wallHpBarBack_);
    wallHpBar_ = KvSprite::createWithSpriteFrameName(BattleFiles::kWallBarFrame);
    wallHpBar_->setProgressType(KvSprite::TypeBar);
    wallHpBar_->setColor(eng::Color3B::RED);
    wallHpBar_->setAnchorPoint({0, 0});
    wallHpBar_->setPosition({4, 4});
    wallHpBarBack_->addChild(wallHpBar_);
    const eng::Size barSize = wallHpBarBack_->getContentSize();
    wallHpLabel_ = makeLabel("", 20, wallHpBarBack_, {barSize.width / 2, barSize.height / 2});
    wallHpLabel_->setColor(kLight);
    wallHpLabel_->enableOutline(kOutline, 2);
    // The wall's damage per second in the room right of the HP bar.
    wallDpsLabel_ = makeLabel("", 20, wall_, {barSize.width / 2 + W / 2 + 8, kWallTop - 20});
    wallDpsLabel_->setAnchorPoint({0, 0.5f});
    wallDpsLabel_->setColor(kLight);
    wallDpsLabel_->enableOutline(kOutline, 2);

    selectView_ = SelectView::create();
    selectView_->setAnchorPoint({0.5f, 1});
    // Anchored by its top edge at the bottom of the field, so the drawer hangs below the screen.
    // showSelectPopup() brings it into view by moving the whole field up by the drawer's height.
    selectView_->setPosition({375, 0});
    selectView_->setEquipBestCallback([this] {
        EquipBest::Apply();
        drawAmmoNodeSlot();
        selectView_->drawUI();
    });
    selectView_->setOpenArmoryCallback([this] {
        hideSelectPopup();
        onClick_Popup(getTopButton("AMMO"));
    });
    // The drawer is part of the HUD: real time, whatever the field's speed.
    selectView_->setTimeScale(1);
    field_->addChild(selectView_, 300);

    infoBox_ = makeBox(toolkit::kBoxFrame, {132, 100}, eng::Color3B::WHITE);
    infoBox_->setCascadeOpacityEnabled(true);
    infoBox_->setOpacity(200);
    infoBox_->setVisible(false);
    wall_->addChild(infoBox_, 300);
    TextButton* info =
        TextButton::create({120, 60}, [this](KvButtonItem* item) { onClick_SelectInfo(item); });
    info->setText(Language::Lang("text_info"), 0);
    info->setName("SlotInfo");
    info->setTouchEnabled(true, true);
    info->setPosition({66, 36});
    infoBox_->addChild(info);
    infoDpsLabel_ = makeLabel("", 18, infoBox_, {66, 82});
    infoDpsLabel_->setColor(kLight);
}

// The defeat overlay with its countdown, stage label and arrows.
void GameScene::initDiePopup() {
    const float W = visibleSize_.width;
    const float H = visibleSize_.height;
    diePopup_ = KvLayerColor::create({0, 0, 0, 200});
    diePopup_->setContentSize(visibleSize_);
    diePopup_->setVisible(false);
    addChild(diePopup_, 200);
    dieTitleLabel_ = makeLabel("", 32, diePopup_, {W / 2, H * 0.66f});
    dieTitleLabel_->setAlignment(eng::TextHAlignment::CENTER);
    // A placeholder; showDiePopup() writes the real start value.
    dieCountLabel_ = makeLabel("20", 100, diePopup_, {W / 2, H / 2});
    dieStageLabel_ = makeLabel("", 52, diePopup_, {W / 2, H * 0.33f});
    dieStageLabel_->setAlignment(eng::TextHAlignment::CENTER);
    dieLeftArrow_ = makeArrow(toolkit::kLeftArrowFrame, 1, 2, 1.8f, kLight, kGrey);
    dieRightArrow_ = makeArrow(toolkit::kRightArrowFrame, 2, 2, 1.8f, kLight, kGrey);
    dieLeftArrow_->setPosition({50, H * 0.33f});
    dieRightArrow_->setPosition({W - 50, H * 0.33f});
    for (KvButtonItem* arrow : {dieLeftArrow_, dieRightArrow_}) {
        arrow->setTouchEnabled(true, true);
        diePopup_->addChild(arrow);
    }
}

// The stage-clear panel; its labels pulse while it shows.
void GameScene::initStageCheckPanel() {
    const float W = visibleSize_.width;
    const float H = visibleSize_.height;
    stageCheckPopup_ = eng::Node::create();
    stageCheckPopup_->setContentSize(visibleSize_);
    stageCheckPopup_->setAnchorPoint({0, 0});
    stageCheckPopup_->setVisible(false);
    addChild(stageCheckPopup_, 200);
    stageCheckTitleLabel_ = makeLabel("", 32, stageCheckPopup_, {W / 2, H - 200});
    stageCheckTimeLabel_ = makeLabel("", 64, stageCheckPopup_, {W / 2, H - 300});
    stageCheckNextLabel_ = makeLabel("", 26, stageCheckPopup_, {W / 2, H - 370});
    // Room for the pulse, which grows it by a tenth.
    stageCheckNextLabel_->setMaxLineWidth(W * 0.85f);
    for (eng::Label* label : {stageCheckTitleLabel_, stageCheckTimeLabel_, stageCheckNextLabel_}) {
        label->setAlignment(eng::TextHAlignment::CENTER);
        label->enableOutline(kOutline, 2);
        // Started once and paused straight away. showStageCheckPopup() resumes it with the panel,
        // so the labels do not animate while hidden.
        label->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(0.5f, 1.1f), eng::ScaleTo::create(0.5f, 1.0f))));
        label->pause();
    }
}

void GameScene::initPopup() {
    // The screen popups, in their stacking order.
    PopupBase* const screens[] = {PopupItemInfo::create(), PopupInven::create(),  PopupGradeUp::create(),
                                  PopupSelect::create(),   PopupShop::create(),   PopupReward::create(),
                                  PopupMode::create(),     PopupOption::create(), PopupBackup::create(),
                                  PopupMission::create()};
    for (PopupBase* popup : screens) {
        // A screen that could not be created is left out. getPopup() then returns null for its
        // name, and the click handlers that check for this show a toast with the name instead.
        if (!popup) continue;
        popup->setPosition({0, 0});
        addChild(popup, 0);
        popups.pushBack(popup);
    }
}

// Throws away the screens and builds them again, for texts or data that are fixed when a screen is
// created. Open screens are hidden first, and the one named by reopen is shown again if it exists
// after the rebuild.
void GameScene::rebuildScreens(const std::string& reopen) {
    hidePopup(true);
    // A copy, so the loop does not depend on the live list while popups are being removed, and
    // each one stays referenced until its turn is over.
    const eng::RefVector<PopupBase> built = popups;
    for (PopupBase* popup : built)
        popup->removePopup();
    initPopup();
    if (PopupBase* popup = getPopup(reopen)) popup->showPopup();
}

void GameScene::showMissingScreen(const std::string& name) {
    PopupMgr::Instance()->showToastPopup(name);
}

void GameScene::drawGoods() {
    const UserInfo* user = UserInfo::Instance();
    showGoodsCount(GOODS_GOLD, KvUtil::ToShortString(user->getGoods(GOODS_GOLD)));
    showGoodsCount(GOODS_COIN, KvUtil::ToShortString(user->getGoods(GOODS_COIN), KvUtil::ShortForm::Digits));
    showGoodsCount(GOODS_RUBY, KvUtil::ToShortString(user->getGoods(GOODS_RUBY), KvUtil::ShortForm::Digits));
}

void GameScene::drawStage() {
    showStageCheckPopup();
    const UserInfo* user = UserInfo::Instance();
    const int level = user->getStageLevel();
    const int grade = user->getStageGrade();
    const std::string gradeName = GameMgr::GetStageGradeName(grade);
    const std::string modeName = GameMgr::GetStageModeName(static_cast<StageMode>(user->getStageMode()));
    stageButton_->setText(modeName + "\n" + gradeName + " - " + std::to_string(level), 0);
    dieStageLabel_->setString(gradeName + " - " + std::to_string(level));
    // All arrows are shown first and the ones with nowhere to go are hidden after that, so an
    // arrow hidden on the previous stage returns. At the top stage the right arrows go; at grade
    // 1, level 1 the left ones do. Grade 2, level 1 keeps both, since one can still step down a
    // grade.
    for (KvButtonItem* arrow : {hudLeftArrow_, hudRightArrow_, dieLeftArrow_, dieRightArrow_})
        arrow->setVisible(true);
    if (level >= kTopStageLevel && grade >= user->getStageGradeMax()) {
        hudRightArrow_->setVisible(false);
        dieRightArrow_->setVisible(false);
    } else if (grade < 2 && level < 2) {
        hudLeftArrow_->setVisible(false);
        dieLeftArrow_->setVisible(false);
    }
}

void GameScene::onClick_Speed() {
    SoundMgr::PlayEft(toolkit::kClickSound);
    PlayerOptions& options = UserInfo::Instance()->options;
    options.speed =
        options.speed == PlayerOptions::kFastSpeed ? PlayerOptions::kNormalSpeed : PlayerOptions::kFastSpeed;
    // Nothing has to be told about the new speed, because update() reads the option on the next
    // frame.
    UserInfo::Instance()->saveData(SAVE_PROGRESS);
    drawSpeed();
}

void GameScene::drawSpeed() {
    speedButton_->setText(
        Language::Lang(UserInfo::Instance()->options.speed == PlayerOptions::kFastSpeed ? "speed_fast"
                                                                                        : "speed_normal"),
        28);
}

void GameScene::applyOptions() {
    const PlayerOptions& options = UserInfo::Instance()->options;
    KvUtil::SetNumberFormat(options.numberFormat);
    const eng::LanguageType language = options.language == TextLanguage::Korean ? eng::LanguageType::KOREAN
                                       : options.language == TextLanguage::English
                                           ? eng::LanguageType::ENGLISH
                                           : eng::DeviceLanguage::get();
    Language::SetLanguage(static_cast<int>(language));
    // The button exists once initUI() has run. Before that, and after a failed load, there are no
    // widgets to write to, so just the number format and the language are set.
    if (!speedButton_) return;
    dieTitleLabel_->setString(Language::Lang("game_over_title"));
    stageCheckTitleLabel_->setString(Language::Lang("stage_clear_title"));
    drawSpeed();
    for (AmmoNode* slot : ammoNodes)
        slot->drawEmptyHint();
    drawGoods();
    drawStage();
    drawWallHp();
}

void GameScene::drawWallHp() {
    const double hp = wallHp();
    const double max = wallStat(WALL_MAX_HP);
    // The test on max avoids a division by zero when the wall record is missing. For 250 of 1000
    // HP the result is 25, shown as 25.0%.
    const double percent = hp == 0 || max == 0 ? 0 : hp / max * 100;
    wallHpBar_->setPercentage(static_cast<float>(percent));
    char percentText[32];
    std::snprintf(percentText, sizeof percentText, "%.1f%%", percent);
    const auto digits = KvUtil::ShortForm::Digits;
    wallHpLabel_->setString(KvUtil::ToShortString(hp, digits) + "/" + KvUtil::ToShortString(max, digits) +
                            " (" + percentText + ")");
}

void GameScene::drawAmmoNodeSlot() {
    const UserInfo* user = UserInfo::Instance();
    for (AmmoNode* slot : ammoNodes) {
        slot->getCell()->getSelectMark()->setVisible(slot->getSlot() == user->getSelectSlot());
        // A slot stores the unique index of its weapon, not the weapon, so the record is looked up
        // again on each redraw. Index 0 marks an emptied slot.
        slot->setAmmo(user->getAmmo(user->getAmmoSlotUniqueIndex(slot->getSlot())));
    }
    // With no slots getAmmoNode() would return null, and its result is used unchecked below.
    if (ammoNodes.empty()) return;
    // The label starts 8 to the right of the HP bar, and 16 is taken off so that 8 stay free at
    // the screen edge too. On a screen 750 wide with a bar of 400 the room is 375 - 200 - 16 =
    // 159.
    const float room = visibleSize_.width / 2 - wallHpBarBack_->getContentSize().width / 2 - 16;
    wallDpsLabel_->setString(DpsText::Wall(getWallDps()));
    wallDpsLabel_->setScale(std::min(1.0f, room / std::max(1.0f, wallDpsLabel_->getContentSize().width)));
    // With no slot selected this reads the first slot, but the info box is hidden then.
    infoDpsLabel_->setString(DpsText::Short(getAmmoNode(user->getSelectSlot())->getDps()));
}

void GameScene::onClick_Popup(eng::Node* sender) {
    SoundMgr::PlayEft(toolkit::kClickSound);
    const std::string& name = sender->getName();
    const char* screen = name == "AMMO"      ? "PopupInven"
                         : name == "SHOP"    ? "PopupShop"
                         : name == "MISSION" ? "PopupMission"
                         : name == "OPTION"  ? "PopupOption"
                                             : nullptr;
    if (!screen) return;
    PopupBase* popup = getPopup(screen);
    if (!popup) {
        showMissingScreen(screen);
        return;
    }
    // The inventory needs its own callbacks for items and wall rows, so it is shown here and the
    // plain showPopup() at the end is left to the other screens.
    if (auto* inven = dynamic_cast<PopupInven*>(popup)) {
        // An item opens its detail, which redraws the inventory and the drawer when it closes; a wall
        // row is levelled up for gold.
        inven->showPopup(
            [this, inven](CellItem* cell) {
                auto* info = dynamic_cast<PopupItemInfo*>(getPopup("PopupItemInfo"));
                if (!info) return;
                info->showPopup(cell);
                info->setHideCallback([this, inven] {
                    inven->drawUI();
                    inven->drawStorage();
                    selectView_->drawUI();
                });
            },
            [this](CellList* row) {
                InfoWall* wall = row->getInfoWall();
                if (!wall) return;
                const Outcome outcome = LevelUp::Wall(*wall, UserInfo::Instance()->getLevelStep());
                // A refused level-up carries the language key of its reason, which is shown as a
                // toast; the goods are redrawn after a successful one.
                if (!outcome.isDone()) {
                    PopupMgr::Instance()->showToastPopup(Language::Lang(outcome.refusal()));
                    return;
                }
                drawGoods();
            });
        return;
    }
    popup->showPopup();
}

void GameScene::onClick_AmmoNode(CellItem* cell) {
    SoundMgr::PlayEft(toolkit::kClickSound);
    auto* ammo = dynamic_cast<AmmoNode*>(cell->getUserObject());
    if (!ammo) return;
    const int slot = ammo->getSlot();
    // Tapping the selected slot again closes the drawer; tapping another one moves the selection.
    // The redraw afterwards updates the selection marks and the figure in the info box.
    if (UserInfo::Instance()->getSelectSlot() == slot) {
        hideSelectPopup();
    } else {
        UserInfo::Instance()->setSelectSlot(slot);
        showSelectPopup(slot);
    }
    drawAmmoNodeSlot();
}

// With the field running at speed 2, a slide of 0.3 s is given as 0.6 s of field time, which
// passes in 0.3 real seconds.
float GameScene::drawerSlideSeconds() const {
    // The slide is the HUD's, so it takes its time in real seconds, though it moves the field, whose
    // clock runs at the battle's speed.
    return kDrawerSlideSeconds * field_->getTimeScaleInTree();
}

void GameScene::showSelectPopup(int slot) {
    const float height = selectView_->getContentSize().height;
    // A tap during a slide replaces it, and the new one starts from where the field is now.
    field_->stopAllActions();
    field_->runAction(eng::MoveTo::create(drawerSlideSeconds(), {field_->getPositionX(), height}));
    // Set at the start of the slide, so a tap elsewhere can already close the drawer while it is
    // still moving.
    field_->setTag(1);
    selectView_->showView([this](eng::Node* cell) { onClick_SelectView(dynamic_cast<CellItem*>(cell)); });
    // Above the slot, and above the wall's HP bar that runs over the slots, so the HP text stays readable.
    const eng::Rect slotBox = getAmmoNode(slot)->getBoundingBox();
    const float bottom = std::max(slotBox.getMaxY(), wallHpBarBack_->getBoundingBox().getMaxY());
    infoBox_->setVisible(true);
    infoBox_->setAnchorPoint({0.5f, 0});
    infoBox_->setPosition({slotBox.getMidX(), bottom});
}

void GameScene::hideSelectPopup() {
    // No slot has number 0, so the selection marks disappear with the next drawAmmoNodeSlot(),
    // which this method leaves to its caller.
    UserInfo::Instance()->setSelectSlot(0);
    field_->stopAllActions();
    field_->runAction(eng::MoveTo::create(drawerSlideSeconds(), {field_->getPositionX(), 0}));
    field_->setTag(0);
    infoBox_->setVisible(false);
}

void GameScene::onClick_SelectInfo(eng::Node*) {
    SoundMgr::PlayEft(toolkit::kClickSound);
    AmmoNode* slot = getAmmoNode(UserInfo::Instance()->getSelectSlot());
    if (!slot->getInfo()) return;
    auto* info = dynamic_cast<PopupItemInfo*>(getPopup("PopupItemInfo"));
    if (!info) {
        showMissingScreen("PopupItemInfo");
        return;
    }
    info->showPopup(slot->getCell());
}

void GameScene::onClick_SelectView(CellItem* cell) {
    SoundMgr::PlayEft(toolkit::kClickSound);
    // Null when the tapped node was not a CellItem, as the cast in showSelectPopup() then fails.
    if (!cell) return;
    UserInfo* user = UserInfo::Instance();
    const int slot = user->getSelectSlot();
    if (InfoAmmo* weapon = cell->getInfoAmmo()) {
        const InfoAmmo* current = user->getAmmo(user->getAmmoSlotUniqueIndex(slot));
        // Tapping the weapon that is already in this slot takes it out. A weapon whose equip box
        // is showing but which is not in this slot is left where it is.
        if (current && current->getUniqueIndex() == weapon->getUniqueIndex()) {
            user->setAmmoSlotUniqueIndex(slot, 0);
        } else if (!cell->getEquipBox()->isVisible()) {
            user->setAmmoSlotUniqueIndex(slot, weapon->getUniqueIndex());
            user->hints.slotFitted = true;
            user->saveData(SAVE_PROGRESS);
        }
    } else if (InfoPart* part = cell->getInfoPart()) {
        // A refused part changes nothing, so the redraw is skipped.
        if (!pickPart(slot, part)) return;
    }
    drawAmmoNodeSlot();
    selectView_->redrawView(true);
}

// Fits a part into the slot, or takes it out if this very part is already there. That check runs
// over all part slots first, because the second loop would refuse a fitted part as a duplicate of
// itself. With A, nothing and B fitted, a new C goes to the second place, while another part of
// B's kind is refused although a place is free. Returns false on that refusal alone.
bool GameScene::pickPart(int slot, const InfoPart* part) {
    UserInfo* user = UserInfo::Instance();
    for (int sub = 1; sub <= UserInfo::kPartSlotCount; ++sub) {
        if (user->getPartSlotUniqueIndex(slot, sub) == part->getUniqueIndex()) {
            user->setPartSlotUniqueIndex(slot, sub, 0);
            return true;
        }
    }
    int emptySub = 0;
    for (int sub = 1; sub <= UserInfo::kPartSlotCount; ++sub) {
        const InfoPart* fitted = user->getPart(user->getPartSlotUniqueIndex(slot, sub));
        if (fitted && fitted->getIndex() == part->getIndex()) {
            PopupMgr::Instance()->showToastPopup(Language::Lang("err_same_part"));
            return false;
        }
        if (!fitted && emptySub == 0) emptySub = sub;
    }
    // With all three part slots full nothing changes.
    if (emptySub != 0) user->setPartSlotUniqueIndex(slot, emptySub, part->getUniqueIndex());
    return true;
}

// An unknown number, including 0 for no selection, gives the first slot. Null comes back only when
// there are no slots at all.
AmmoNode* GameScene::getAmmoNode(int slot) const {
    for (AmmoNode* ammo : ammoNodes)
        if (ammo->getSlot() == slot) return ammo;
    return ammoNodes.empty() ? nullptr : ammoNodes.front();
}

double GameScene::getWallDps() const {
    double total = 0;
    for (const AmmoNode* ammo : ammoNodes)
        total += ammo->getDps();
    return total;
}

PopupBase* GameScene::getPopup(const std::string& name) const {
    // One-off popups marked by addPopup() are skipped, so a name leads to one of the lasting
    // screens.
    for (PopupBase* popup : popups)
        if (!popup->getRemove() && popup->getName() == name) return popup;
    return nullptr;
}

// For popups made for a single use, such as the time-away report. The mark is set before showing,
// and it keeps getPopup() from returning the popup as a lasting screen.
void GameScene::addPopup(PopupBase* popup, bool show) {
    addChild(popup);
    popup->setRemove(true);
    if (show) popup->showPopup();
}

// Without all, just the first visible popup in the list is hidden.
void GameScene::hidePopup(bool all) {
    // Walk a copy: each hide moves the popup within the list.
    const eng::RefVector<PopupBase> snapshot = popups;
    for (PopupBase* popup : snapshot) {
        if (!popup->isVisible()) continue;
        popup->hidePopup();
        if (!all) return;
    }
}

KvButtonItem* GameScene::getTopButton(const std::string& name) const {
    for (KvButtonItem* button : topButtons_)
        if (button->getName() == name) return button;
    return nullptr;
}

// Indexes 0 and 1 are the HUD arrows, 2 and 3 those of the defeat overlay, left before right. An
// index outside this range gives null.
KvButtonItem* GameScene::getStageArrow(int index) const {
    KvButtonItem* const arrows[kStageArrowCount] = {hudLeftArrow_, hudRightArrow_, dieLeftArrow_,
                                                    dieRightArrow_};
    return index >= 0 && index < kStageArrowCount ? arrows[index] : nullptr;
}

eng::Sprite* GameScene::getTopButtonAlarm(const std::string& name) const {
    KvButtonItem* button = getTopButton(name);
    return button ? static_cast<eng::Sprite*>(button->getChildByTag(kAlarmTag)) : nullptr;
}

bool GameScene::onTouchBegan(eng::Touch*, eng::Event*) {
    // The touch must be claimed here, or onTouchEnded() would not be called for it.
    return true;
}

void GameScene::onTouchMoved(eng::Touch*, eng::Event*) {}

void GameScene::onTouchEnded(eng::Touch*, eng::Event*) {
    // A touch that reaches the scene itself closes the drawer if it is open and does nothing
    // otherwise.
    if (field_->getTag() != 1) return;
    hideSelectPopup();
    drawAmmoNodeSlot();
}
