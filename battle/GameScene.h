// The one scene of the game and the owner of the battle: it builds the field, the wall with its five
// weapon slots, the HUD and the screen popups; runs the per-frame loop (spawning, wall heal, autosave,
// backup, stage clear, the one-second tick); takes hits on the wall and decides defeat; steps the
// stage; answers the range queries with which weapons and projectiles find enemies; and, at the start
// and on a return, pays a video promised before the program last ended and the time away.
//
// Node names, for scripted taps: the top buttons "AMMO", "MISSION", "SHOP", "OPTION"; the wall slots'
// tiles "Slot1" to "Slot5"; the battle speed toggle "Speed".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattlePools.h"
#include "battle/StageSteps.h"
#include "battle/TimeAway.h"
#include "catalogue/GameTypes.h"
#include "engine/base/Color3B.h"
#include "engine/base/RefVector.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/events/KeyCode.h"
#include "engine/scene/Scene.h"
#include "profile/BackupStatus.h"
#include "ui/PopupList.h"

class AmmoNode;
class CellItem;
class EnemyNode;
class InfoPart;
class KvButtonItem;
class KvLayerColor;
class KvSprite;
class NotiView;
class PopupBase;
class SelectView;
class ServerLink;
class TextButton;
class ThrowObject;

namespace eng {
class Event;
class HttpResponse;
class Label;
class Sprite;
class Touch;
}  // namespace eng

class GameScene : public eng::Scene, public PopupList {
public:
    using ServerTimeCallback = std::function<void(bool ok)>;
    using BackupCallback = std::function<void(BackupOutcome outcome)>;

    // Battle geometry and timings shared with the units.
    static constexpr int kSlotCount = 5;
    static constexpr int kMaxEnemies = 499;
    static constexpr float kFieldWidth = 750.0f;
    static constexpr float kWallTop = 208.0f;
    static constexpr float kAutoSaveInterval = 60.0f;
    static constexpr float kBackupInterval = 300.0f;
    // How long the field takes to slide up for the drawer or back down, in real seconds.
    static constexpr float kDrawerSlideSeconds = 0.15f;
    // While no server time has been received, a failed time request is tried again after this long,
    // the wait doubling after each further failure up to the longest.
    static constexpr float kTimeRetryFirst = 10.0f;
    static constexpr float kTimeRetryLongest = 300.0f;
    static constexpr float kStageClearSeconds = 120.0f;
    static constexpr int kDefeatSeconds = 20;
    // Battle seconds at one level without losing wall hit points before the advance option steps up.
    static constexpr float kAdvanceSeconds = 60.0f;
    // The highest level of a stage grade.
    static constexpr int kTopStageLevel = 1000;

    // The live scene, or null before it is built and after it is destroyed.
    static GameScene* Instance();
    static GameScene* createScene();
    static GameScene* create();

    ~GameScene() override;
    bool init() override;
    // A scene that is replaced (after a restore) also drops the answers of its requests still on their
    // way, so that none of them reaches the profile now in play.
    void cleanup() override;
    void update(float dt) override;

    // Loop steps.
    void updateStageChange(float dt);
    void updateCreateEnemy(float dt);

    // Spawning and removal.
    void createEnemy();
    void deleteEnemy();
    void deleteAllEnemy();

    // The wall: an enemy strike (damage <= 0 counts as 1; position is where the number shows, in field
    // coordinates) and a heal (0 means the wall's own heal amount).
    void hitWall(double damage, const eng::Vec2& position);
    void healWall(double amount);

    // Defeat and recovery; the stage-clear panel follows the stage position.
    void showDiePopup();
    void hideDiePopup();
    void showStageCheckPopup();

    // Stage arrows (tags 1 and 2) and the stage button (tag 0).
    void onClick_Stage(eng::Node* sender);
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

    // The living enemies within `range` of `position` whose heading lies in the sector of `width`
    // degrees centred on `angle` (width 360 takes every heading), in list order.
    eng::RefVector<EnemyNode> getRangeInEnemy(const eng::Vec2& position, int range, int angle,
                                              int width) const;

    // Pools: the first hidden element, or the last one when all are in use.
    eng::Label* getDmgLabel() const;
    eng::Label* getDropText() const;
    eng::Sprite* getDropIcon() const;
    // The float-up of a damage or heal number: shows the label, rises 50 over 1 s while it grows,
    // shrinks and fades, then hides it (which hands it back to its pool).
    void runFloatUp(eng::Label* label) const;

    // HUD alarm conditions.
    bool isMissionClear() const;
    bool isAd() const;

    // HUD.
    void initUI();
    void initPopup();
    void drawGoods();
    void drawStage();
    void drawWallHp();
    // The slots show their weapons; the wall's and the selected slot's damage per second follow.
    void drawAmmoNodeSlot();
    void checkAmmoUpGrade();
    void checkPartUpGrade();
    // Owned items of that type were added or consumed (a draw, a shop item, a grade-up): the type's
    // grade-up alarm and the drawer's list follow.
    void drawOwnedItems(ItemType type);
    void onClick_Popup(eng::Node* sender);
    // The speed toggle: the battle's time at x1 or x2, kept in the profile.
    void onClick_Speed();
    void drawSpeed();
    // Puts the profile's options into effect (number format, text language) and redraws the HUD.
    void applyOptions();
    // Screens write their fixed texts when built: after a change of language every screen is built
    // anew, and the one named `reopen` (the settings, where the change was made) shows again.
    void rebuildScreens(const std::string& reopen);
    void onClick_AmmoNode(CellItem* cell);
    void onClick_SelectInfo(eng::Node* sender);
    void onClick_SelectView(CellItem* cell);
    void showSelectPopup(int slot);
    void hideSelectPopup();

    // The slot whose number is `slot`, or the first slot when none matches.
    AmmoNode* getAmmoNode(int slot) const;
    // The wall's damage per second: the sum of its five slots'.
    double getWallDps() const;
    // The first popup of the list not being removed whose name is `name`; null if none.
    PopupBase* getPopup(const std::string& name) const;
    // Adds a one-use popup to the scene (removed when hidden) and shows it when `show`.
    void addPopup(PopupBase* popup, bool show);
    // Hides the first visible popup, or every visible one when `all`.
    void hidePopup(bool all);

    // Server requests: the time (each caller's callback is called exactly once with the outcome; a
    // failure with no time received schedules a retry) and the backup upload of the saved documents.
    // One upload is on its way at a time: asked for meanwhile, no other is sent and the caller hears
    // the outcome of the one on its way. Each outcome is kept as the backup status.
    void sendServerTime(ServerTimeCallback callback);
    void recvServerTime(const eng::HttpResponse& response);
    void settingAdsTime(unsigned int serverTime);
    void sendDataSave(BackupCallback callback = {});
    void recvDataSave(const eng::HttpResponse& response);
    bool isBackupInFlight() const { return backupInFlight_; }

    // The pay for time away since `seen`: measured once the time request sent here is answered (on the
    // server clock) or fails (on the local clock), then paid and shown. Called at the start and on a
    // return from the background.
    void checkTimeAway(const TimeAwayRecord& seen);
    void returnFromBackground();
    // The last time-away payment of this run, if any.
    const std::optional<TimeAway::Payment>& getTimeAwayPaid() const { return timeAwayPaid_; }
    // A kill in that stage mode, and gold a kill dropped, for the statistics and the time-away rate.
    void countKill(StageMode mode);
    void countBattleGold(double amount);

    // Touch: the scene takes every touch; one that ends closes the selection drawer.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);

    eng::Node* getField() const { return field_; }
    eng::Node* getWall() const { return wall_; }
    NotiView* getNotiView() const { return notiView_; }
    SelectView* getSelectView() const { return selectView_; }
    KvLayerColor* getDiePopup() const { return diePopup_; }
    // The four stage arrows in their repeat order: HUD left, HUD right, die-popup left, die-popup right.
    static constexpr int kStageArrowCount = 4;
    KvButtonItem* getStageArrow(int index) const;
    TextButton* getStageButton() const { return stageButton_; }
    eng::Label* getGoodsLabel(int goods) const { return goodsLabels_[goods]; }
    eng::Label* getWallHpLabel() const { return wallHpLabel_; }
    KvSprite* getWallHpBar() const { return wallHpBar_; }
    eng::Node* getInfoBox() const { return infoBox_; }
    eng::Label* getInfoDpsLabel() const { return infoDpsLabel_; }
    eng::Label* getWallDpsLabel() const { return wallDpsLabel_; }
    // The alarm mark of a top button ("AMMO", "MISSION", "SHOP", "OPTION"), or null.
    eng::Sprite* getTopButtonAlarm(const std::string& name) const;
    eng::Node* getStageCheckPopup() const { return stageCheckPopup_; }
    eng::Label* getDieCountLabel() const { return dieCountLabel_; }
    eng::Label* getStageClearTimeLabel() const { return stageCheckTimeLabel_; }
    eng::Label* getStageClearNextLabel() const { return stageCheckNextLabel_; }
    KvButtonItem* getTopButton(const std::string& name) const;
    float getStageClearTime() const { return stageClearTime_; }
    bool getAmmoUpgradeAlarm() const { return ammoUpgradeAlarm_; }
    bool getPartUpgradeAlarm() const { return partUpgradeAlarm_; }
    const eng::Size& getVisibleSize() const { return visibleSize_; }
    // Time the loop has run, in seconds.
    double getPlayedSeconds() const { return playedSeconds_; }

    eng::RefVector<PopupBase>& getPopups() override { return popups; }

    // The battle lists: weapon slots 1 to 5, enemies in spawn order, projectiles in flight.
    eng::RefVector<AmmoNode> ammoNodes;
    eng::RefVector<EnemyNode> enemies;
    eng::RefVector<ThrowObject> throwObjects;
    // The screen popups; the most recently shown comes first.
    eng::RefVector<PopupBase> popups;

private:
    // The drawer slide's duration on the field's clock.
    float drawerSlideSeconds() const;
    GameScene();
    // A table that failed to load or a file that is missing: its error in the default popup instead of
    // a battle.
    void showLoadError(const std::string& title, const std::string& text);
    void updateStageClear(float dt);
    // Battle time: the HUD's alarm marks.
    void tickSecond();
    // Real time: the server clock and the shop's cool-downs.
    void tickServerSecond();
    void updateAdvance(float dt);
    // The retreat option's step back when a defeat ends, with its toast.
    void retreatAfterDefeat();
    // At the first defeat: what the stage arrows do, and whether to switch the retreat option on.
    void offerRetreat();
    // Takes a removed enemy off the field and out of every slot's aim.
    void forgetEnemy(EnemyNode* enemy);
    void showWallNumber(const std::string& text, const eng::Vec2& position, const eng::Color3B& colour);
    KvButtonItem* makeArrow(const char* frame, int tag, float pressFrom, float pressTo,
                            const eng::Color3B& normal, const eng::Color3B& disabled);
    void initGoodsCounters();
    void showGoodsCount(int goods, const std::string& text);
    void initButtonBar();
    void initField();
    void initDiePopup();
    void initStageCheckPanel();
    // Takes the part off the slot when fitted there, else fits it in the first free part slot; false,
    // with a toast, when the slot already holds a part of its kind.
    bool pickPart(int slot, const InfoPart* part);
    // Pays a video's reward that was promised before the program last ended, with a toast.
    void payPromisedVideo();
    void settleTimeAway(bool serverAnswered);
    // A toast naming a screen that is missing (its creation failed), instead of nothing at all.
    void showMissingScreen(const std::string& name);

    eng::Size visibleSize_;
    double playedSeconds_ = 0;
    float spawnTimer_ = 0;
    float autoSaveTimer_ = 0;
    float backupTimer_ = 0;
    float secondTimer_ = 0;
    float serverSecondTimer_ = 0;
    // Battle seconds at advanceFrom_ since the wall last lost hit points.
    float unhurtSeconds_ = 0;
    StagePosition advanceFrom_{0, 0};
    float stageRepeatTimer_ = 0;
    float stageRepeatInterval_ = 0;
    float wallHealTimer_ = 0;
    bool ammoUpgradeAlarm_ = false;
    bool partUpgradeAlarm_ = false;

    // HUD widgets; the node tree owns them.
    eng::Label* goodsLabels_[4] = {};
    // Width each goods label may take inside its box, by goods kind.
    float goodsLabelRoom_[4] = {};
    TextButton* stageButton_ = nullptr;
    TextButton* speedButton_ = nullptr;
    KvButtonItem* hudLeftArrow_ = nullptr;
    KvButtonItem* hudRightArrow_ = nullptr;
    std::vector<KvButtonItem*> topButtons_;
    eng::Sprite* manageAlarm_ = nullptr;
    eng::Sprite* missionAlarm_ = nullptr;
    eng::Sprite* shopAlarm_ = nullptr;
    eng::Sprite* optionAlarm_ = nullptr;
    eng::Node* field_ = nullptr;
    eng::Node* wall_ = nullptr;
    eng::Sprite* wallHpBarBack_ = nullptr;
    KvSprite* wallHpBar_ = nullptr;
    eng::Label* wallHpLabel_ = nullptr;
    eng::Label* wallDpsLabel_ = nullptr;
    SelectView* selectView_ = nullptr;
    NotiView* notiView_ = nullptr;
    eng::Node* infoBox_ = nullptr;
    eng::Label* infoDpsLabel_ = nullptr;
    KvLayerColor* diePopup_ = nullptr;
    eng::Label* dieTitleLabel_ = nullptr;
    eng::Label* dieCountLabel_ = nullptr;
    eng::Label* dieStageLabel_ = nullptr;
    KvButtonItem* dieLeftArrow_ = nullptr;
    KvButtonItem* dieRightArrow_ = nullptr;
    eng::Node* stageCheckPopup_ = nullptr;
    eng::Label* stageCheckTitleLabel_ = nullptr;
    eng::Label* stageCheckTimeLabel_ = nullptr;
    // What unlocking means: the next grade from level 1, with stronger enemies.
    eng::Label* stageCheckNextLabel_ = nullptr;
    float stageClearTime_ = 0;
    BattlePools pools_;

    // Callers waiting for the next time answer; each hears one answer, once.
    std::vector<ServerTimeCallback> serverTimeCallbacks_;
    // The wait before the next retry of a failed time request; back to the first once a time arrives.
    float timeRetryDelay_ = kTimeRetryFirst;
    // Callers waiting for the upload on its way.
    std::vector<BackupCallback> backupCallbacks_;
    bool backupInFlight_ = false;
    std::unique_ptr<ServerLink> serverLink_;
    // The marks a time-away check waits to measure from, and the local clock when it began.
    std::optional<TimeAwayRecord> awaySeen_;
    long long awayCheckedAt_ = 0;
    std::optional<TimeAway::Payment> timeAwayPaid_;
};
