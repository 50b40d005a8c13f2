// The player's profile: goods, owned weapons and parts with their wall slots, stage position,
// missions, wall hit points, shop cool-downs, the server clock and the balance tuning values.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/FittedWeapon.h"
#include "catalogue/GameTypes.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "catalogue/InfoWall.h"
#include "catalogue/ProfileLink.h"
#include "catalogue/Scrambled.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "profile/AdPromise.h"
#include "profile/FirstRunHints.h"
#include "profile/PlayStatistics.h"
#include "profile/PlayerOptions.h"
#include "profile/TimeAwayRecord.h"

class UserInfo : public eng::Ref, public ProfileLink {
public:
    using AmmoMap = std::map<int, eng::RefPtr<InfoAmmo>>;
    using PartMap = std::map<int, eng::RefPtr<InfoPart>>;
    // Raised when a mission becomes clear: its type, the banner's title and its text.
    using MissionNotice = std::function<void(int type, const std::string& title, const std::string& text)>;

    static constexpr int kSlotCount = 5;
    static constexpr int kPartSlotCount = FittedWeapon::kPartSlots;
    static constexpr int kGoodsCount = 3;
    static constexpr int kMissionCount = 10;
    static constexpr int kTimerCount = 4;
    static constexpr const char* kGoodsKey = "dt1";
    static constexpr const char* kProgressKey = "dt2";
    // The text of a stored document that could not be understood is kept before the document is
    // replaced, under "<key>.unreadable.<UTC time>" (never replacing an earlier copy); only the
    // newest few copies are kept.
    static constexpr const char* kUnreadableSuffix = ".unreadable";
    static constexpr size_t kKeptUnreadableCopies = 5;

    // The one profile, created on first use and never destroyed.
    static UserInfo* Instance();
    // The battle scene's notification banner; without one a clear mission shows nothing.
    static void setMissionNotice(MissionNotice notice);

    ~UserInfo() override = default;

    virtual int getSelectSlot() const { return selectSlot_; }
    virtual void setSelectSlot(int slot) { selectSlot_ = slot; }
    // How many levels a level-up tap buys, on the weapon detail and the wall tab alike (not saved: a
    // load starts at one).
    LevelStep getLevelStep() const { return levelStep_; }
    void setLevelStep(LevelStep step) { levelStep_ = step; }
    virtual bool getServerTimeRecv() const { return serverTimeRecv_; }
    virtual void setServerTimeRecv(bool received) { serverTimeRecv_ = received; }
    virtual unsigned int getServerTime() const { return serverTime_; }
    virtual void setServerTime(unsigned int seconds) { serverTime_ = seconds; }
    virtual bool getAdsView() const { return adsView_; }
    virtual void setAdsView(bool view) { adsView_ = view; }
    int getTmpRate() const override { return tmpRate_; }
    virtual void setTmpRate(int rate) { tmpRate_ = rate; }
    float getTmpUseGold() const override { return tmpUseGold_; }
    virtual void setTmpUseGold(float value) { tmpUseGold_ = value; }
    float getTmpGetGoldUp() const override { return tmpGetGoldUp_; }
    virtual void setTmpGetGoldUp(float value) { tmpGetGoldUp_ = value; }
    float getTmpGetGoldUnit() const override { return tmpGetGoldUnit_; }
    virtual void setTmpGetGoldUnit(float value) { tmpGetGoldUnit_ = value; }
    float getTmpEnemyRateUp() const override { return tmpEnemyRateUp_; }
    virtual void setTmpEnemyRateUp(float value) { tmpEnemyRateUp_ = value; }
    float getTmpEnemyRateUnit() const override { return tmpEnemyRateUnit_; }
    virtual void setTmpEnemyRateUnit(float value) { tmpEnemyRateUnit_ = value; }
    float getTmpMyRateUp() const override { return tmpMyRateUp_; }
    virtual void setTmpMyRateUp(float value) { tmpMyRateUp_ = value; }
    float getTmpMyRateUnit() const override { return tmpMyRateUnit_; }
    virtual void setTmpMyRateUnit(float value) { tmpMyRateUnit_ = value; }

    // Goods (E_Goods 1 to 3); amounts are held as whole numbers.
    double getGoods(int goods) const;
    // Ignored outside 1 to 3; `save` saves the goods document (saveData(1)). An infinite amount is
    // held as the largest finite double; NaN changes nothing.
    void setGoods(int goods, double amount, bool save);
    // Also counts the amount towards the goods' mission (gold 5, ruby 7, coin 6), and gold towards the
    // gold earned.
    void addGoods(int goods, double amount);
    // No lower limit: callers compare with getGoods first.
    void subGoods(int goods, double amount);

    // Owned weapons and parts by unique number.
    InfoAmmo* getAmmo(int unique) const;
    InfoPart* getPart(int unique) const;
    const AmmoMap& getAmmo() const { return ammo_; }
    const PartMap& getPart() const { return part_; }
    // The smallest unique number of 1 or more that no owned item uses.
    int findAmmoUniqueIndex() const;
    int findPartUniqueIndex() const;
    // A copy of the catalogue row of that kind, owned under the number (replacing any held there).
    void loadAmmo(int unique, int kind, int level, int grade);
    void loadPart(int unique, int kind, int level, int grade);
    // New items join the sorted lists at the next sort.
    void addAmmo(int kind, int level, int grade);
    void addPart(int kind, int level, int grade);
    // Slot assignments and the sorted lists are left as they are.
    void eraseAmmo(int unique);
    void erasePart(int unique);
    // The first weapon slot holding the owned item with that number, else 0.
    int isAmmoSlot(int unique) const override;
    int isPartSlot(int unique) const override;
    int getAmmoSlotUniqueIndex(int slot) const;
    void setAmmoSlotUniqueIndex(int slot, int unique);
    int getPartSlotUniqueIndex(int slot, int sub) const;
    void setPartSlotUniqueIndex(int slot, int sub, int unique);
    // The parts in a weapon slot's part slots, in order; null where empty (all null outside 1 to 5).
    FittedWeapon::Parts getSlotParts(int slot) const;
    // The weapon with the parts of the slot holding it; with none when it is in no slot.
    FittedWeapon getFittedWeapon(const InfoAmmo& weapon) const;
    // Rebuild the sorted lists: equipped first by slot, then grade, level and kind, descending.
    void sortAmmo();
    void sortPart();
    const eng::RefVector<InfoAmmo>& getAmmoVector() const { return ammoVector_; }
    const eng::RefVector<InfoPart>& getPartVector() const { return partVector_; }
    int getAmmoStorage() const { return ammoStorage_.get(); }
    void setAmmoStorage(int storage) { ammoStorage_.set(storage); }
    int getPartStorage() const { return partStorage_.get(); }
    void setPartStorage(int storage) { partStorage_.set(storage); }

    // The wall's statistics live in the catalogue's wall rows.
    InfoWall* getWall(int kind) const;
    const eng::RefVector<InfoWall>& getWall() const;

    // Stage.
    int getStageLevel() const { return stageLevel_.get(); }
    void setStageLevel(int level) { stageLevel_.set(level); }
    int getStageGradeMax() const { return stageGradeMax_.get(); }
    void setStageGradeMax(int grade) { stageGradeMax_.set(grade); }
    int getStageGrade() const { return stageGrade_.get(); }
    // Also counts the grade towards mission type 10.
    void setStageGrade(int grade);
    int getStageMode() const override { return stageMode; }

    // Missions: a type below 1 reads as 1 and above 10 as 10.
    int getMissionLevel(int type) const;
    void setMissionLevel(int type, int level);
    double getMissionCount(int type) const override;
    void setMissionCount(int type, double count);
    // Types 8 to 10 keep the highest value, the others add up; may raise the notice, and types 6 and
    // 7 write the progress document.
    void addMissionCount(int type, double value);
    // The chain's current level has a record and its target is reached.
    bool isMissionClear(int type) const;

    // Every write of the progress document marks the player as seen now (the local clock, and the
    // server clock while one is received). The marks as the last load found them, before its own
    // save moved them, are what the time away of this start is measured from.
    const TimeAwayRecord& getAwayAtLoad() const { return awayAtLoad_; }

    // Persistence in the stored settings: 1 the goods document ("dt1"), 2 the progress document
    // ("dt2"). Nothing is written while the catalogue is not loaded.
    //
    // saveData() marks the document to be written before the current frame ends: at the end of the
    // frame (a task the profile hands to Director::runAtFrameEnd itself, so nothing needs installing)
    // every marked document is written once, all in one transaction, however many changes the frame
    // made (a hundred goods landing cost one write). Outside a frame the write comes at the end of
    // the next one, or when the director is destroyed.
    void saveData(int which);
    // Both documents, written at once in one transaction: the life-cycle saves (going to the
    // background, the exit confirmation), the autosave and the screens' saves after a purchase.
    void saveAllData();
    // Writes every marked document now, in one transaction. For a caller that needs the stored text
    // at once: the backup upload reads "dt2" back right after saveData(2), and code that ends the
    // program outside the director's frames. A failed write leaves the documents marked.
    void flushSaves();
    // Rebuilds the profile from the stored documents, seeding a new player; needs the catalogue. A
    // document the stored settings could not read (not merely absent) is never saved over during
    // this run, so a passing failure cannot replace the player's progress with a new player's.
    void loadData();

    int stageMode = 1;
    PlayerOptions options;
    FirstRunHints hints;
    PlayStatistics stats;
    TimeAwayRecord away;
    // The reward of a rewarded video that is showing, until it is paid or forfeited.
    AdPromise adPromise;
    // Held multiplied by the hit-point factor (KvEncrypt::SimpleEncrypt).
    double wallHp = 0;
    // Seconds until the free shop item i (1 to 4) may be taken again.
    int adRemain[kTimerCount + 1] = {};
    // Server time at which the free shop item i (1 to 4) becomes available again.
    unsigned int adTimer[kTimerCount + 1] = {};
    // Materials picked for a grade-up.
    eng::RefVector<InfoAmmo> selectAmmoMain;
    eng::RefVector<InfoAmmo> selectAmmoSub;
    eng::RefVector<InfoPart> selectPartMain;
    eng::RefVector<InfoPart> selectPartSub;

private:
    UserInfo();
    void applyStartValues();
    // Stored-settings changes written together in one transaction.
    struct SaveBatch {
        std::vector<std::pair<std::string, std::string>> values;
        std::vector<std::string> deletedKeys;
        // The documents (1, 2) among the values.
        std::vector<int> documents;
    };

    // Applies one stored document; remembers its stored text when it cannot be read.
    void readDocument(int which);
    static std::string keptCopyKey(int which, const std::vector<std::string>& kept);
    // Adds a copy of the document's unreadable stored text to the batch, unless it is already kept.
    void keepUnreadable(int which, SaveBatch& batch);
    // Adds the document's cipher text (and the copy its write must keep); false when it must not be
    // written now.
    bool addDocument(int which, SaveBatch& batch);
    void commit(const SaveBatch& batch);

    Scrambled<int> stageGradeMax_;
    Scrambled<int> stageGrade_;
    Scrambled<int> stageLevel_;
    Scrambled<int> ammoSlot_[kSlotCount + 1];
    Scrambled<int> partSlot_[kSlotCount + 1][kPartSlotCount + 1];
    Scrambled<int> ammoStorage_;
    Scrambled<int> partStorage_;
    Scrambled<double> goods_[kGoodsCount + 1];
    Scrambled<int> missionLevel_[kMissionCount + 1];
    Scrambled<double> missionCount_[kMissionCount + 1];

    AmmoMap ammo_;
    PartMap part_;
    eng::RefVector<InfoAmmo> ammoVector_;
    eng::RefVector<InfoPart> partVector_;

    int selectSlot_ = 0;
    LevelStep levelStep_ = LevelStep::One;
    bool serverTimeRecv_ = false;
    unsigned int serverTime_ = 0;
    bool adsView_ = false;
    int tmpRate_ = 1;
    float tmpUseGold_ = 1.5f;
    float tmpGetGoldUp_ = 0.1f;
    float tmpGetGoldUnit_ = 25.0f;
    float tmpEnemyRateUp_ = 0.2f;
    float tmpEnemyRateUnit_ = 25.0f;
    float tmpMyRateUp_ = 0.1f;
    float tmpMyRateUnit_ = 25.0f;

    // What the last load found of each stored document (1, 2).
    struct DocumentState {
        // Stored text that could not be understood, until a copy of it is kept aside.
        std::string unreadableText;
        // The stored settings could not be read: the document is not replaced during this run.
        bool readFailed = false;
        // Changed since it was last written; written at the end of the frame.
        bool dirty = false;
    };
    DocumentState documents_[3];
    TimeAwayRecord awayAtLoad_;
    // A flush waits for the end of the frame.
    bool flushScheduled_ = false;
};
