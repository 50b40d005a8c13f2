#include "profile/UserInfo.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "catalogue/GameMgr.h"
#include "catalogue/InfoMission.h"
#include "catalogue/Language.h"
#include "engine/app/Director.h"
#include "engine/services/UserDefault.h"
#include "profile/KvEncrypt.h"
#include "profile/LocalClock.h"
#include "profile/SaveDocuments.h"

namespace {

constexpr double kStartWallHp = 20000;
constexpr int kStartStorage = 100;
// Sort key for an item in no slot, used in place of 0, which would be lower than the number of any
// real slot.
constexpr unsigned int kUnslotted = 999;

// A function-local static, so the notice can be set before the profile itself exists.
UserInfo::MissionNotice& missionNotice() {
    static UserInfo::MissionNotice notice;
    return notice;
}

// Goods count from 1 and index the array directly, so 0 is as invalid as a number past the end.
bool validGoods(int goods) {
    return goods >= 1 && goods <= UserInfo::kGoodsCount;
}

bool validSlot(int slot) {
    return slot >= 1 && slot <= UserInfo::kSlotCount;
}

// Amounts are held finite so that the document holding them can always be written as JSON: an
// infinity is held as the largest finite double of its sign, and NaN (no amount at all) leaves the
// held amount as it was.
double storableAmount(double amount, double held, const char* what) {
    if (std::isnan(amount)) {
        eng::logError("UserInfo: %s of NaN ignored; it stays %.0f", what, held);
        return held;
    }
    // Two amounts of 1.7e308 add up to infinity, which is held as about 1.797e308.
    return std::clamp(amount, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
}

// Forces a mission number into range: 0 becomes 1, and anything too large becomes the last
// mission.
int missionIndex(int type) {
    return type < 1 ? 1 : (type > UserInfo::kMissionCount ? UserInfo::kMissionCount : type);
}

// Anything other than SAVE_GOODS gives the progress key, so callers must pass one of the two
// document numbers.
const char* documentKey(int which) {
    return which == SAVE_GOODS ? UserInfo::kGoodsKey : UserInfo::kProgressKey;
}

// Takes the lowest gap, so numbers of erased items are used again: with 1, 2 and 4 owned it gives
// 3, and with nothing owned 1. It never gives 0, which marks an empty slot.
template <typename Map>
int firstFreeUnique(const Map& owned) {
    int unique = 1;
    while (owned.count(unique) != 0)
        ++unique;
    return unique;
}

// Owns a copy of a catalogue row under the unique number, replacing any item held there.
template <typename Map, typename Item>
void own(Map& owned, const Item& row, int unique, int level, int grade) {
    // The item is a copy, so its level and grade can change without touching the catalogue row it
    // came from.
    auto* item = new Item(row);
    item->setUniqueIndex(unique);
    item->setLevel(level);
    item->setGrade(grade);
    owned[unique] = item;
    // Gives up the reference that came with new; the one held by the map keeps the item alive.
    item->release();
}

// Rebuilds a sorted list of every owned item, each keyed by the slot holding it (or kUnslotted).
template <typename Map, typename List, typename Less>
void sortOwned(const Map& owned, List& sorted, Less less) {
    sorted.clear();
    for (const auto& [unique, item] : owned) {
        const int slot = item->getSlot();
        // The key has to be on the items before the sort below, so that the comparison can use it.
        item->setSaveData(slot == 0 ? kUnslotted : static_cast<unsigned int>(slot));
        sorted.pushBack(item.get());
    }
    sorted.sort(less);
}

}  // namespace

// Created on first use and never deleted, so pointers to it, such as the one captured by a
// scheduled flush, hold until the process ends.
UserInfo* UserInfo::Instance() {
    static UserInfo* instance = new UserInfo();
    return instance;
}

void UserInfo::setMissionNotice(MissionNotice notice) {
    missionNotice() = std::move(notice);
}

UserInfo::UserInfo() {
    applyStartValues();
    ProfileLink::install(this);
}

void UserInfo::applyStartValues() {
    stageMode = 1;
    options = PlayerOptions();
    hints = FirstRunHints();
    stats = PlayStatistics();
    away = TimeAwayRecord();
    adPromise = AdPromise();
    levelStep_ = LevelStep::One;
    setStageGradeMax(1);
    stageGrade_.set(1);
    setStageLevel(1);
    setAmmoStorage(kStartStorage);
    setPartStorage(kStartStorage);
    wallHp = KvEncrypt::SimpleEncrypt(kStartWallHp);
    for (int i = 1; i <= kGoodsCount; ++i)
        goods_[i].set(0.0);
    for (int i = 1; i <= kMissionCount; ++i) {
        missionLevel_[i].set(1);
        missionCount_[i].set(0.0);
    }
    for (int i = 1; i <= kTimerCount; ++i)
        adTimer[i] = 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        ammoSlot_[slot].set(0);
        for (int sub = 1; sub <= kPartSlotCount; ++sub)
            partSlot_[slot][sub].set(0);
    }
}

// Goods.

double UserInfo::getGoods(int goods) const {
    return validGoods(goods) ? goods_[goods].get() : 0;
}

// Unknown goods are ignored. With save the goods document is only marked here and written at the
// end of the frame; loading passes false.
void UserInfo::setGoods(int goods, double amount, bool save) {
    if (!validGoods(goods)) return;
    goods_[goods].set(storableAmount(amount, goods_[goods].get(), "goods amount"));
    if (save) saveData(SAVE_GOODS);
}

void UserInfo::addGoods(int goods, double amount) {
    const double before = getGoods(goods);
    setGoods(goods, before + amount, true);
    switch (goods) {
        case GOODS_GOLD:
            // What the held gold grew by, whole as the gold itself.
            stats.goldEarned += std::max(0.0, getGoods(goods) - before);
            addMissionCount(MISSION_GOLD, amount);
            break;
        case GOODS_RUBY:
            addMissionCount(MISSION_RUBY, amount);
            break;
        case GOODS_COIN:
            addMissionCount(MISSION_COIN, amount);
            break;
        default:
            break;
    }
}

// Spending leaves the mission counts as they are. There is no floor at zero: 30 taken from 10 is
// held as -20.
void UserInfo::subGoods(int goods, double amount) {
    setGoods(goods, getGoods(goods) - amount, true);
}

// Owned weapons and parts.

InfoAmmo* UserInfo::getAmmo(int unique) const {
    // The map keeps ownership; the pointer is valid until the item is erased or replaced under the
    // same number.
    const auto it = ammo_.find(unique);
    return it == ammo_.end() ? nullptr : it->second.get();
}

InfoPart* UserInfo::getPart(int unique) const {
    const auto it = part_.find(unique);
    return it == part_.end() ? nullptr : it->second.get();
}

int UserInfo::findAmmoUniqueIndex() const {
    return firstFreeUnique(ammo_);
}

int UserInfo::findPartUniqueIndex() const {
    return firstFreeUnique(part_);
}

void UserInfo::loadAmmo(int unique, int kind, int level, int grade) {
    own(ammo_, *GameMgr::GetAmmoInfo(kind), unique, level, grade);
}

void UserInfo::loadPart(int unique, int kind, int level, int grade) {
    own(part_, *GameMgr::GetPartInfo(kind), unique, level, grade);
}

void UserInfo::addAmmo(int kind, int level, int grade) {
    loadAmmo(findAmmoUniqueIndex(), kind, level, grade);
}

void UserInfo::addPart(int kind, int level, int grade) {
    loadPart(findPartUniqueIndex(), kind, level, grade);
}

// The slots are not changed here; isAmmoSlot gives 0 for a number that is no longer owned.
void UserInfo::eraseAmmo(int unique) {
    ammo_.erase(unique);
}

void UserInfo::erasePart(int unique) {
    part_.erase(unique);
}

// Gives the number of the slot and not just yes or no; 0 means in no slot.
int UserInfo::isAmmoSlot(int unique) const {
    // Without this test, asking for 0 would match the first empty slot, since empty slots hold 0.
    if (getAmmo(unique) == nullptr) return 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (getAmmoSlotUniqueIndex(slot) == unique) return slot;
    }
    return 0;
}

// Gives the weapon slot whose part places include this part, not the place within it.
int UserInfo::isPartSlot(int unique) const {
    if (getPart(unique) == nullptr) return 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        for (int sub = 1; sub <= kPartSlotCount; ++sub) {
            if (getPartSlotUniqueIndex(slot, sub) == unique) return slot;
        }
    }
    return 0;
}

int UserInfo::getAmmoSlotUniqueIndex(int slot) const {
    return validSlot(slot) ? ammoSlot_[slot].get() : 0;
}

void UserInfo::setAmmoSlotUniqueIndex(int slot, int unique) {
    if (validSlot(slot)) ammoSlot_[slot].set(unique);
}

int UserInfo::getPartSlotUniqueIndex(int slot, int sub) const {
    return validSlot(slot) && sub >= 1 && sub <= kPartSlotCount ? partSlot_[slot][sub].get() : 0;
}

void UserInfo::setPartSlotUniqueIndex(int slot, int sub, int unique) {
    if (validSlot(slot) && sub >= 1 && sub <= kPartSlotCount) partSlot_[slot][sub].set(unique);
}

FittedWeapon::Parts UserInfo::getSlotParts(int slot) const {
    FittedWeapon::Parts parts{};
    for (int sub = 1; sub <= kPartSlotCount; ++sub)
        parts[static_cast<std::size_t>(sub - 1)] = getPart(getPartSlotUniqueIndex(slot, sub));
    return parts;
}

FittedWeapon UserInfo::getFittedWeapon(const InfoAmmo& weapon) const {
    return FittedWeapon(weapon, getSlotParts(isAmmoSlot(weapon.getUniqueIndex())));
}

// The sorted list is a snapshot: adding or erasing a weapon does not update it until this runs
// again.
void UserInfo::sortAmmo() {
    sortOwned(ammo_, ammoVector_, InfoAmmo::sort);
}

void UserInfo::sortPart() {
    sortOwned(part_, partVector_, InfoPart::sort);
}

InfoWall* UserInfo::getWall(int kind) const {
    return GameMgr::GetWallInfo(kind);
}

const eng::RefVector<InfoWall>& UserInfo::getWall() const {
    return GameMgr::GetWallInfo();
}

// The mission keeps the highest grade, so returning from grade 7 to grade 3 leaves its count at 7.
void UserInfo::setStageGrade(int grade) {
    stageGrade_.set(grade);
    addMissionCount(MISSION_STAGE_GRADE, grade);
}

// Missions.

int UserInfo::getMissionLevel(int type) const {
    return missionLevel_[missionIndex(type)].get();
}

void UserInfo::setMissionLevel(int type, int level) {
    missionLevel_[missionIndex(type)].set(level);
}

double UserInfo::getMissionCount(int type) const {
    return missionCount_[missionIndex(type)].get();
}

// Sets the count without checking for completion, so restoring a stored count raises no notice.
void UserInfo::setMissionCount(int type, double count) {
    Scrambled<double>& held = missionCount_[missionIndex(type)];
    held.set(storableAmount(count, held.get(), "mission count"));
}

// Counts towards a mission and gives the notice at the moment it becomes complete. With a goal of
// 10 and a count of 8, adding 3 gives 11 and one notice; adding 1 more gives none, as the mission
// was already clear.
void UserInfo::addMissionCount(int type, double value) {
    if (type < 1 || type > kMissionCount) return;
    // Taken before the count changes, since afterwards the step from open to clear could not be
    // seen.
    const bool wasClear = isMissionClear(type);
    const double count = getMissionCount(type);
    const bool keepsHighest =
        type == MISSION_AMMO_GRADE || type == MISSION_PART_GRADE || type == MISSION_STAGE_GRADE;
    // Grade missions hold the best value seen and do not add up: at 4, a 3 changes nothing and a 5
    // makes it 5.
    if (!keepsHighest) {
        setMissionCount(type, count + value);
    } else if (value > count) {
        setMissionCount(type, value);
    }
    if (!wasClear && isMissionClear(type) && missionNotice()) {
        // Not null here, because isMissionClear has just found the same row.
        const InfoMission* mission =
            GameMgr::GetMissionInfo(static_cast<MissionType>(type), getMissionLevel(type));
        missionNotice()(type, Language::Lang("mission_noti_title"), mission->getStringTitle());
    }
    // Coins and rubies also mark the goods document in addGoods, so the balance and the mission
    // count go out in the same flush.
    if (type == MISSION_COIN || type == MISSION_RUBY) saveData(SAVE_PROGRESS);
}

// A mission level without a catalogue row counts as not clear.
bool UserInfo::isMissionClear(int type) const {
    const InfoMission* mission =
        GameMgr::GetMissionInfo(static_cast<MissionType>(type), getMissionLevel(type));
    return mission != nullptr && getMissionCount(type) >= mission->getMaxCount();
}

// Persistence.

// A key beside the document's that names when its copy was kept (UTC, so the keys sort by age);
// none of the keys already kept.
std::string UserInfo::keptCopyKey(int which, const std::vector<std::string>& kept) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = std::string(documentKey(which)) + kUnreadableSuffix + "." + stamp;
    std::string key = base;
    // Zero-padded, so that copies made within one second still sort in the order they were made.
    for (int n = 2; std::find(kept.begin(), kept.end(), key) != kept.end(); ++n) {
        // The second copy within a second ends in "-002" and the third in "-003"; both sort after
        // the plain key, which is their prefix.
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%03d", n);
        key = base + suffix;
    }
    return key;
}

// Puts a copy of the text that could not be read into the batch, still encrypted as it was stored.
// Does nothing when the last load left no such text.
void UserInfo::keepUnreadable(int which, SaveBatch& batch) {
    const std::string& text = documents_[which].unreadableText;
    if (text.empty()) return;
    eng::UserDefault* store = eng::UserDefault::getInstance();
    // Earlier copies (also the one of the single side key older versions kept) are never replaced.
    std::vector<std::string> kept =
        store->getKeysWithPrefix(std::string(documentKey(which)) + kUnreadableSuffix);
    for (const std::string& key : kept) {
        // The same text is already kept, so another copy would only push out an older, different
        // one.
        if (store->getStringForKey(key) == text) return;
    }
    const std::string key = keptCopyKey(which, kept);
    batch.values.emplace_back(key, text);
    // Only beyond a handful of copies does the oldest go.
    for (size_t i = 0; i + kKeptUnreadableCopies < kept.size() + 1; ++i)
        batch.deletedKeys.push_back(kept[i]);
    eng::logError("UserInfo: stored \"%s\" could not be read; its text is kept under \"%s\"",
                  documentKey(which), key.c_str());
}

bool UserInfo::addDocument(int which, SaveBatch& batch) {
    if (!GameMgr::IsLoad()) return false;
    if (which != SAVE_GOODS && which != SAVE_PROGRESS) return false;
    const char* key = documentKey(which);
    // What is stored may be the player's whole progress: it is not replaced by what this run
    // started from instead (the load said so once).
    if (documents_[which].readFailed) return false;
    if (which == SAVE_PROGRESS) {
        away.localSeen = LocalClock::Now();
        away.serverSeen = getServerTimeRecv() ? getServerTime() : 0;
    }
    const std::string json =
        which == SAVE_GOODS ? SaveDocuments::WriteGoods(*this) : SaveDocuments::WriteProgress(*this);
    if (json.empty()) {
        eng::logError("UserInfo: \"%s\" not saved: a value cannot be written as JSON", key);
        return false;
    }
    std::string cipher = KvEncrypt::AesEncrypt(json.c_str());
    // Without the host cipher the stored document is kept rather than replaced by nothing.
    if (cipher.empty()) {
        eng::logError("UserInfo: \"%s\" not saved: the host cipher gave no text", key);
        return false;
    }
    // The copy of an unreadable document is stored in the same transaction that replaces it.
    keepUnreadable(which, batch);
    batch.values.emplace_back(key, std::move(cipher));
    batch.documents.push_back(which);
    return true;
}

void UserInfo::commit(const SaveBatch& batch) {
    if (batch.values.empty()) return;
    // A document whose write failed stays waiting: the next save writes it too.
    if (!eng::UserDefault::getInstance()->setStringsForKeys(batch.values, batch.deletedKeys)) return;
    // Only now is the copy of the unreadable text known to be stored, so it can be dropped from
    // memory.
    for (int which : batch.documents) {
        documents_[which].unreadableText.clear();
        documents_[which].dirty = false;
    }
}

void UserInfo::saveData(int which) {
    if (!GameMgr::IsLoad()) return;
    if (which != SAVE_GOODS && which != SAVE_PROGRESS) return;
    // Marked even when a flush is already scheduled, so that flush picks it up; ten calls in one
    // frame make one write.
    documents_[which].dirty = true;
    if (flushScheduled_) return;
    flushScheduled_ = true;
    eng::Director::getInstance()->runAtFrameEnd([this] {
        // Cleared before the flush, so a save requested from then on schedules a new one.
        flushScheduled_ = false;
        flushSaves();
    });
}

// Writes at once without waiting for the end of the frame. A flush already scheduled then finds
// nothing dirty, unless a document could not be written or changed again.
void UserInfo::saveAllData() {
    for (int which : {SAVE_GOODS, SAVE_PROGRESS})
        documents_[which].dirty = true;
    flushSaves();
}

void UserInfo::flushSaves() {
    // Every waiting document in one transaction, so a crash cannot keep goods spent on progress that
    // is lost.
    SaveBatch batch;
    for (int which : {SAVE_GOODS, SAVE_PROGRESS}) {
        // A document that addDocument refuses is left out and stays dirty; the other one is still
        // written.
        if (documents_[which].dirty) addDocument(which, batch);
    }
    commit(batch);
}

// Has three outcomes besides success: a failed fetch blocks saving, an absent or empty text leaves
// the start values, and a text that cannot be decrypted or parsed is remembered so that the next
// save keeps a copy.
void UserInfo::readDocument(int which) {
    DocumentState& state = documents_[which];
    state = DocumentState();  // what waited to be saved belonged to the profile being replaced
    const eng::UserDefault::Read<std::string> stored =
        eng::UserDefault::getInstance()->readStringForKey(documentKey(which));
    if (stored.status == eng::UserDefault::ReadStatus::Failed) {
        state.readFailed = true;
        eng::logError(
            "UserInfo: stored \"%s\" could not be read; this run starts from the start values and "
            "does not save over it",
            documentKey(which));
        return;
    }
    const std::string& text = stored.value;
    const std::string plainText = text.empty() ? std::string() : KvEncrypt::AesDecrypt(text.c_str());
    const bool read = which == SAVE_GOODS ? SaveDocuments::ReadGoods(plainText, *this)
                                          : SaveDocuments::ReadProgress(plainText, *this);
    // A failed read changed nothing, so the start values stand. Empty text has nothing worth
    // keeping, as on a first run.
    if (!read && !text.empty()) state.unreadableText = text;
}

void UserInfo::loadData() {
    ammo_.clear();
    part_.clear();
    applyStartValues();
    GameMgr::GetWallInfo(WALL_MAX_HP)->setLevel(1);
    GameMgr::GetWallInfo(WALL_HEAL)->setLevel(1);

    readDocument(SAVE_GOODS);
    readDocument(SAVE_PROGRESS);
    awayAtLoad_ = away;

    if (ammo_.empty()) {
        for (int slot = 1; slot <= kSlotCount; ++slot)
            setAmmoSlotUniqueIndex(slot, 0);
        for (int i = 0; i < 3; ++i)
            addAmmo(AMMO_PISTOL, 1, 1);
        setAmmoSlotUniqueIndex(2, 1);
        setAmmoSlotUniqueIndex(3, 2);
        setAmmoSlotUniqueIndex(4, 3);
    }
    if (part_.empty()) {
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            for (int sub = 1; sub <= kPartSlotCount; ++sub)
                setPartSlotUniqueIndex(slot, sub, 0);
        }
        addPart(PART_DAMAGE, 1, 1);
        setPartSlotUniqueIndex(3, 1, 1);
    }

    // The grades held count at every load, so a new profile's grade missions read as they will after
    // a restart (the stored stage grade is counted as it is read; a new profile has none stored).
    addMissionCount(MISSION_STAGE_GRADE, getStageGrade());
    for (const auto& [unique, ammo] : ammo_)
        addMissionCount(MISSION_AMMO_GRADE, ammo->getGrade());
    for (const auto& [unique, part] : part_)
        addMissionCount(MISSION_PART_GRADE, part->getGrade());

    saveAllData();
    sortAmmo();
    sortPart();
}
