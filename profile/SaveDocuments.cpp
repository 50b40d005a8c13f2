/*
 * Turns a UserInfo into two plain JSON texts, goods and progress, and reads them back. The Write
 * functions stream members into a buffer and give empty text if a step fails; the Read functions
 * parse the whole text before they set anything, then use a fallback for members that are missing
 * or of the wrong kind. The Summarise functions read the same member names without a user, so a
 * key changed in one place must change in the others. Wall levels live in GameMgr's table, and
 * ReadProgress has to restore them before the hit points they limit.
 */
#include "profile/SaveDocuments.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "catalogue/GameMgr.h"
#include "profile/KvEncrypt.h"
#include "profile/UserInfo.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Gives "goods1_count" for 1. Even the longest int, 11 characters, makes 22 characters and a
// closing zero, which fits the 32.
std::string goodsKey(int goods) {
    char key[32];
    std::snprintf(key, sizeof key, "goods%d_count", goods);
    return key;
}

// Members are read as they are written: ints as JSON integers, numbers as any JSON number. A member
// that is missing or of another kind gives the fallback, and so does a number too large for a double
// (the parser reads a long mantissa with a large exponent as infinite), which could never be written
// again.
int readInt(const rapidjson::Value& object, const char* key, int fallback) {
    // IsInt looks at how the number was written: 3 is taken, while 3.0 is a double and gives the
    // fallback, as does 3000000000, which is too large for an int.
    const auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

// For values that may pass the int range: 3000000000 reads whole here, while -1 gives the
// fallback.
unsigned int readUint(const rapidjson::Value& object, const char* key, unsigned int fallback) {
    const auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsUint() ? it->value.GetUint() : fallback;
}

double readNumber(const rapidjson::Value& object, const char* key, double fallback) {
    const auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsNumber() && std::isfinite(it->value.GetDouble())
               ? it->value.GetDouble()
               : fallback;
}

// The elements of an array member that are objects; a missing or non-array member has none.
template <typename Visit>
void forEachElement(const rapidjson::Value& document, const char* key, Visit&& visit) {
    const auto it = document.FindMember(key);
    if (it == document.MemberEnd() || !it->value.IsArray()) return;
    for (const rapidjson::Value& element : it->value.GetArray()) {
        // Visitors look members up with FindMember, which may only be called on an object, so a
        // stray number or null in the list is passed over.
        if (element.IsObject()) visit(element);
    }
}

// The iterative parser does not recurse, so deeply nested text cannot exhaust the call stack.
// Empty text is a parse error, and a text whose root is an array or a bare value is refused too,
// because the readers call FindMember on the document without asking again.
bool parseObject(const std::string& text, rapidjson::Document& document) {
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    return !document.HasParseError() && document.IsObject();
}

// JSON holds no infinity or NaN. The profile holds its amounts finite; a value set from outside it
// (the wall's hit points) is written as the nearest finite number (NaN as 0), so that a document
// can always be written.
bool writeNumber(Writer& writer, double value) {
    // Has to come before the clamp: comparisons with NaN are false, so the clamp would pass it on,
    // and the writer refuses NaN and fails the whole document.
    if (std::isnan(value)) value = 0;
    return writer.Double(
        std::clamp(value, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max()));
}

// Members are still tried after a failure, but ok stays false, the object is left open and the
// caller gives up the whole document.
bool writeOptions(Writer& writer, const PlayerOptions& options) {
    bool ok = writer.StartObject();
    ok &= writer.Key("speed") && writer.Int(options.speed);
    ok &= writer.Key("retreat") && writer.Bool(options.retreat);
    ok &= writer.Key("advance") && writer.Bool(options.advance);
    ok &= writer.Key("numberFormat") && writer.Int(static_cast<int>(options.numberFormat));
    ok &= writer.Key("language") && writer.Int(static_cast<int>(options.language));
    ok &= writer.Key("calmEffects") && writer.Bool(options.calmEffects);
    ok &= writer.Key("largeNumbers") && writer.Bool(options.largeNumbers);
    ok &= writer.Key("timeAway") && writer.Bool(options.timeAway);
    return ok && writer.EndObject();
}

// Only true and false count; a number 0 or 1 gives the fallback.
bool readBool(const rapidjson::Value& object, const char* key, bool fallback) {
    const auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsBool() ? it->value.GetBool() : fallback;
}

// A profile saved before the options existed, or holding a value this program does not know, reads
// the defaults.
PlayerOptions readOptions(const rapidjson::Value& document) {
    PlayerOptions options;
    const auto it = document.FindMember("options");
    if (it == document.MemberEnd() || !it->value.IsObject()) return options;
    const rapidjson::Value& object = it->value;
    const int speed = readInt(object, "speed", options.speed);
    // A stored 3 is dropped and the speed stays 1; it is not cut to the nearest known speed.
    if (speed == PlayerOptions::kNormalSpeed || speed == PlayerOptions::kFastSpeed) options.speed = speed;
    options.retreat = readBool(object, "retreat", options.retreat);
    options.advance = readBool(object, "advance", options.advance);
    const int format = readInt(object, "numberFormat", 0);
    // The range is checked before the cast, so the enum holds only named values: a stored 3 leaves
    // Short. The bounds here and for the language name the last enumerator, so one added after it
    // must replace it here, or it would be saved but never read back.
    if (format >= 0 && format <= static_cast<int>(NumberFormat::Scientific))
        options.numberFormat = static_cast<NumberFormat>(format);
    const int language = readInt(object, "language", 0);
    if (language >= 0 && language <= static_cast<int>(TextLanguage::English))
        options.language = static_cast<TextLanguage>(language);
    // The fallback is the default already in options, so a document without timeAway turns it on
    // while the other switches read as off.
    options.calmEffects = readBool(object, "calmEffects", options.calmEffects);
    options.largeNumbers = readBool(object, "largeNumbers", options.largeNumbers);
    options.timeAway = readBool(object, "timeAway", options.timeAway);
    return options;
}

bool writeStatistics(Writer& writer, const PlayStatistics& stats) {
    bool ok = writer.StartObject();
    ok &= writer.Key("highGrade") && writer.Int(stats.highestGrade);
    ok &= writer.Key("highLevel") && writer.Int(stats.highestLevel);
    ok &= writer.Key("kills") && writer.StartArray();
    // The place in the array is the stage mode, so the order of the elements is part of the
    // format.
    for (double kills : stats.kills)
        ok &= writeNumber(writer, kills);
    ok &= writer.EndArray();
    ok &= writer.Key("gold") && writeNumber(writer, stats.goldEarned);
    ok &= writer.Key("draws") && writeNumber(writer, stats.draws);
    ok &= writer.Key("defeats") && writeNumber(writer, stats.defeats);
    ok &= writer.Key("playSeconds") && writeNumber(writer, stats.playSeconds);
    return ok && writer.EndObject();
}

// A figure the program could not have written (negative, not a number) reads as none.
double readCount(const rapidjson::Value& object, const char* key) {
    return std::max(0.0, readNumber(object, key, 0));
}

// A profile from before the statistics counts from nothing, its highest stage the one it stands on
// (the caller raises it to the current stage).
PlayStatistics readStatistics(const rapidjson::Value& document) {
    PlayStatistics stats;
    const auto it = document.FindMember("stats");
    if (it == document.MemberEnd() || !it->value.IsObject()) return stats;
    const rapidjson::Value& object = it->value;
    // Grades and levels count from 1, so a stored 0 or -4 becomes 1.
    stats.highestGrade = std::max(1, readInt(object, "highGrade", 1));
    stats.highestLevel = std::max(1, readInt(object, "highLevel", 1));
    const auto kills = object.FindMember("kills");
    if (kills != object.MemberEnd() && kills->value.IsArray()) {
        const auto& array = kills->value.GetArray();
        // Bounded by both lengths: a stored [12, 5] leaves the third mode at 0, and elements past
        // the third are passed over. One that is not a finite number leaves just its own mode at
        // 0.
        for (rapidjson::SizeType i = 0; i < array.Size() && i < PlayStatistics::kModes; ++i) {
            if (array[i].IsNumber() && std::isfinite(array[i].GetDouble()))
                stats.kills[i] = std::max(0.0, array[i].GetDouble());
        }
    }
    stats.goldEarned = readCount(object, "gold");
    stats.draws = readCount(object, "draws");
    stats.defeats = readCount(object, "defeats");
    stats.playSeconds = readCount(object, "playSeconds");
    return stats;
}

// The window goes out as its minutes, current() and currentSeconds(), the three values that
// readAway hands back to restore together.
bool writeAway(Writer& writer, const TimeAwayRecord& away) {
    const GoldWindow& window = away.window;
    bool ok = writer.StartObject();
    ok &= writer.Key("local") && writer.Int64(away.localSeen);
    ok &= writer.Key("server") && writer.Uint(away.serverSeen);
    ok &= writer.Key("gold") && writer.StartArray();
    for (double gold : window.minutes())
        ok &= writeNumber(writer, gold);
    ok &= writer.EndArray();
    ok &= writer.Key("minute") && writer.Int(window.current());
    ok &= writer.Key("minuteSeconds") && writeNumber(writer, window.currentSeconds());
    return ok && writer.EndObject();
}

TimeAwayRecord readAway(const rapidjson::Value& document) {
    TimeAwayRecord away;
    const auto it = document.FindMember("away");
    if (it == document.MemberEnd() || !it->value.IsObject()) return away;
    const rapidjson::Value& object = it->value;
    const auto local = object.FindMember("local");
    // Read as 64 bits and not through readInt, which would refuse a time above 2147483647.
    if (local != object.MemberEnd() && local->value.IsInt64()) away.localSeen = local->value.GetInt64();
    away.serverSeen = readUint(object, "server", 0);
    std::array<double, GoldWindow::kMinutes> gold{};
    const auto minutes = object.FindMember("gold");
    // The minutes are kept by position, so an array of another length cannot be matched to the
    // window and is dropped whole. Both times are already set by now and survive; only the window
    // stays as constructed.
    if (minutes == object.MemberEnd() || !minutes->value.IsArray() ||
        minutes->value.Size() != GoldWindow::kMinutes)
        return away;
    for (rapidjson::SizeType i = 0; i < GoldWindow::kMinutes; ++i)
        gold[i] = minutes->value[i].IsNumber() ? minutes->value[i].GetDouble() : 0;
    // The fallback of -1 lets a missing minute or second count be told from a stored 0.
    away.window.restore(gold, readInt(object, "minute", -1), readNumber(object, "minuteSeconds", -1));
    return away;
}

bool writePromise(Writer& writer, const AdPromise& promise) {
    bool ok = writer.StartObject();
    ok &= writer.Key("offer") && writer.Int(promise.offer);
    ok &= writer.Key("type") && writer.Int(promise.rewardType);
    ok &= writer.Key("index") && writer.Int(promise.rewardIndex);
    ok &= writer.Key("count") && writer.Int(promise.rewardCount);
    ok &= writer.Key("serverTime") && writer.Uint(promise.serverTime);
    return ok && writer.EndObject();
}

// Without the member the promise stays as constructed; with it, fields that are missing or of
// another kind read as 0, one by one.
AdPromise readPromise(const rapidjson::Value& document) {
    AdPromise promise;
    const auto it = document.FindMember("adPromise");
    if (it == document.MemberEnd() || !it->value.IsObject()) return promise;
    const rapidjson::Value& object = it->value;
    promise.offer = readInt(object, "offer", 0);
    promise.rewardType = readInt(object, "type", 0);
    promise.rewardIndex = readInt(object, "index", 0);
    promise.rewardCount = readInt(object, "count", 0);
    promise.serverTime = readUint(object, "serverTime", 0);
    return promise;
}

// Weapons and parts share one form, so a type needs only these four getters to be written.
// ReadProgress looks the members up by name, so their order here is free.
template <typename Item>
bool writeItem(Writer& writer, const Item& item) {
    bool ok = writer.StartObject();
    ok &= writer.Key("unique") && writer.Int(item.getUniqueIndex());
    ok &= writer.Key("index") && writer.Int(item.getIndex());
    ok &= writer.Key("grade") && writer.Int(item.getGrade());
    ok &= writer.Key("level") && writer.Int(item.getLevel());
    return ok && writer.EndObject();
}

}  // namespace

// Empty text can only mean failure, since even a document without members would be "{}".
std::string SaveDocuments::WriteGoods(const UserInfo& user) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    bool ok = writer.StartObject();
    for (int i = 1; i <= UserInfo::kGoodsCount; ++i) {
        const std::string key = goodsKey(i);
        ok = ok && writer.Key(key.c_str()) && writeNumber(writer, user.getGoods(i));
    }
    ok = ok && writer.EndObject();
    return ok ? std::string(buffer.GetString(), buffer.GetSize()) : std::string();
}

// Each step stands behind ok, so the first failure stops all later writing and the half-built text
// is never returned. Keys, values and the Start and End calls must stay paired as they are: the
// writer checks its nesting only by assertion.
std::string SaveDocuments::WriteProgress(const UserInfo& user) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    bool ok = writer.StartObject();

    ok = ok && writer.Key("ammoList") && writer.StartArray();
    // The unique number ties a slot to its item: equipList below stores only such numbers, not the
    // items themselves.
    for (const auto& [unique, ammo] : user.getAmmo())
        ok = ok && writeItem(writer, *ammo);
    ok = ok && writer.EndArray();

    ok = ok && writer.Key("partList") && writer.StartArray();
    for (const auto& [unique, part] : user.getPart())
        ok = ok && writeItem(writer, *part);
    ok = ok && writer.EndArray();

    ok = ok && writer.Key("wallList") && writer.StartArray();
    // Walks the enum by value, so a wall entry numbered outside WALL_MAX_HP to WALL_HEAL would not
    // be saved. The levels come from GameMgr's shared table and not from the user passed in.
    for (int i = WALL_MAX_HP; i <= WALL_HEAL; ++i) {
        ok = ok && writer.StartObject() && writer.Key("index") && writer.Int(i) && writer.Key("level") &&
             writer.Int(GameMgr::GetWallInfo(i)->getLevel()) && writer.EndObject();
    }
    ok = ok && writer.EndArray();

    ok = ok && writer.Key("missionList") && writer.StartArray();
    for (int i = 1; i <= UserInfo::kMissionCount; ++i) {
        ok = ok && writer.StartObject() && writer.Key("index") && writer.Int(i) && writer.Key("level") &&
             writer.Int(user.getMissionLevel(i)) && writer.Key("count") &&
             writeNumber(writer, user.getMissionCount(i)) && writer.EndObject();
    }
    ok = ok && writer.EndArray();

    ok = ok && writer.Key("timerList") && writer.StartArray();
    // Timers are numbered from 1, so adTimer[0] is not saved.
    for (int i = 1; i <= UserInfo::kTimerCount; ++i) {
        ok = ok && writer.StartObject() && writer.Key("index") && writer.Int(i) && writer.Key("timer") &&
             writer.Uint(user.adTimer[i]) && writer.EndObject();
    }
    ok = ok && writer.EndArray();

    ok = ok && writer.Key("equipList") && writer.StartArray();
    // Slot 2 holding weapon 17 and part 5 begins {"index":2,"ammo_index":17,"part1_index":5. The
    // part keys are built by number, and ReadProgress must build them the same way.
    for (int i = 1; i <= UserInfo::kSlotCount; ++i) {
        ok = ok && writer.StartObject() && writer.Key("index") && writer.Int(i) && writer.Key("ammo_index") &&
             writer.Int(user.getAmmoSlotUniqueIndex(i));
        for (int k = 1; k <= UserInfo::kPartSlotCount; ++k) {
            const std::string key = "part" + std::to_string(k) + "_index";
            ok = ok && writer.Key(key.c_str()) && writer.Int(user.getPartSlotUniqueIndex(i, k));
        }
        ok = ok && writer.EndObject();
    }
    ok = ok && writer.EndArray();

    // The key "stage" holds the mode; the stage reached is under "grade" and "level", which
    // SummariseProgress reads as well.
    ok = ok && writer.Key("stage") && writer.Int(user.stageMode);
    ok = ok && writer.Key("grade") && writer.Int(user.getStageGrade());
    ok = ok && writer.Key("level") && writer.Int(user.getStageLevel());
    ok = ok && writer.Key("gradeMax") && writer.Int(user.getStageGradeMax());
    // Memory holds the hit points multiplied by the build's factor. The document gets the plain
    // number, so it can be read by a build with another factor.
    ok = ok && writer.Key("wallHp") && writeNumber(writer, KvEncrypt::SimpleDecrypt(user.wallHp));
    ok = ok && writer.Key("ammoStorage") && writer.Int(user.getAmmoStorage());
    ok = ok && writer.Key("partStorage") && writer.Int(user.getPartStorage());
    // Readers look members up by name, so an older program passes over this member and those after it.
    ok = ok && writer.Key("options") && writeOptions(writer, user.options);
    ok = ok && writer.Key("hints") && writer.StartObject() && writer.Key("defeat") &&
         writer.Bool(user.hints.defeatAnswered) && writer.Key("slot") && writer.Bool(user.hints.slotFitted) &&
         writer.Key("drawn") && writer.Bool(user.hints.armoryDrawn) && writer.EndObject();
    ok = ok && writer.Key("stats") && writeStatistics(writer, user.stats);
    ok = ok && writer.Key("away") && writeAway(writer, user.away);
    ok = ok && writer.Key("adPromise") && writePromise(writer, user.adPromise);
    ok = ok && writer.EndObject();
    return ok ? std::string(buffer.GetString(), buffer.GetSize()) : std::string();
}

bool SaveDocuments::ReadGoods(const std::string& text, UserInfo& user) {
    // Loading goes through the same summary as the check of a backup, so both accept the same
    // texts. No amount is set unless the text parses; after that a missing amount sets 0 over what
    // the user had.
    const std::optional<std::array<double, 4>> amounts = SummariseGoods(text);
    if (!amounts) return false;
    for (int i = 1; i <= UserInfo::kGoodsCount; ++i)
        user.setGoods(i, (*amounts)[i], false);
    return true;
}

std::optional<std::array<double, 4>> SaveDocuments::SummariseGoods(const std::string& text) {
    rapidjson::Document document;
    if (!parseObject(text, document)) return std::nullopt;
    // Indexed by goods number, so entry 0 stays 0 and kGoodsCount may be 3 at most:
    // {"goods1_count":50} gives 0, 50, 0, 0. A fourth kind of goods needs a larger array here, in
    // the return type and in ProfileRestore::Backup.
    std::array<double, 4> amounts{};
    for (int i = 1; i <= UserInfo::kGoodsCount; ++i)
        amounts[i] = readNumber(document, goodsKey(i).c_str(), 0);
    return amounts;
}

std::optional<SaveDocuments::ProgressSummary> SaveDocuments::SummariseProgress(const std::string& text) {
    rapidjson::Document document;
    if (!parseObject(text, document)) return std::nullopt;
    const auto weapons = document.FindMember("ammoList");
    // The weapon list must be present, which tells a progress document from another JSON object,
    // such as the goods. ReadProgress makes no such demand and loads a text without it.
    if (weapons == document.MemberEnd() || !weapons->value.IsArray()) return std::nullopt;
    ProgressSummary summary;
    // Counts entries with the same walk that ReadProgress loads them by, so [{}, 5, {}] counts as
    // 2.
    forEachElement(document, "ammoList", [&](const rapidjson::Value&) { ++summary.weapons; });
    forEachElement(document, "partList", [&](const rapidjson::Value&) { ++summary.parts; });
    summary.stageGrade = readInt(document, "grade", 1);
    summary.stageLevel = readInt(document, "level", 1);
    return summary;
}

// False comes only from text that is not a JSON object, before the user is touched. Past that
// point a list missing from the document leaves what the profile and the wall table held, while a
// missing single member sets its default.
bool SaveDocuments::ReadProgress(const std::string& text, UserInfo& user) {
    rapidjson::Document document;
    if (!parseObject(text, document)) return false;

    // Weapons and parts are loaded ahead of equipList, so the unique numbers in the slots refer to
    // items already read.
    forEachElement(document, "ammoList", [&](const rapidjson::Value& item) {
        user.loadAmmo(readInt(item, "unique", 0), readInt(item, "index", 0), readInt(item, "level", 0),
                      readInt(item, "grade", 0));
    });
    forEachElement(document, "partList", [&](const rapidjson::Value& item) {
        user.loadPart(readInt(item, "unique", 0), readInt(item, "index", 0), readInt(item, "level", 0),
                      readInt(item, "grade", 0));
    });
    // Must run before the wall's hit points are read at the end: their cap is the value at the
    // level set here, and would otherwise come from the level held before the load.
    forEachElement(document, "wallList", [&](const rapidjson::Value& wall) {
        GameMgr::GetWallInfo(readInt(wall, "index", 0))->setLevel(readInt(wall, "level", 0));
    });
    forEachElement(document, "missionList", [&](const rapidjson::Value& mission) {
        const int type = readInt(mission, "index", 0);
        user.setMissionLevel(type, readInt(mission, "level", 0));
        user.setMissionCount(type, readNumber(mission, "count", 0));
    });
    forEachElement(document, "timerList", [&](const rapidjson::Value& timer) {
        // The array is written directly, so the index is forced into range first: a missing index
        // or 0 lands on timer 1, and one past the end on the last timer. If two entries meet on
        // one timer, the later one stays.
        const int index = std::clamp(readInt(timer, "index", 0), 1, UserInfo::kTimerCount);
        user.adTimer[index] = readUint(timer, "timer", 0);
    });
    forEachElement(document, "equipList", [&](const rapidjson::Value& equip) {
        const int slot = readInt(equip, "index", 0);
        user.setAmmoSlotUniqueIndex(slot, readInt(equip, "ammo_index", 0));
        // Every part slot is set, so a key missing from the entry puts 0 over the number the slot
        // held before.
        for (int k = 1; k <= UserInfo::kPartSlotCount; ++k) {
            const std::string key = "part" + std::to_string(k) + "_index";
            user.setPartSlotUniqueIndex(slot, k, readInt(equip, key.c_str(), 0));
        }
    });

    // Three modes exist, the ones PlayStatistics counts kills for: a stored 7 becomes 2, and -1
    // becomes 0.
    user.stageMode = std::clamp(readInt(document, "stage", 0), 0, 2);
    user.setStageGrade(readInt(document, "grade", 1));
    user.setStageLevel(readInt(document, "level", 1));
    user.setStageGradeMax(readInt(document, "gradeMax", 1));
    user.setAmmoStorage(readInt(document, "ammoStorage", 100));
    user.setPartStorage(readInt(document, "partStorage", 100));
    user.options = readOptions(document);
    // Reset first, so that a document without hints does not leave the answers of the profile it
    // is loaded over.
    user.hints = FirstRunHints();
    const auto hints = document.FindMember("hints");
    if (hints != document.MemberEnd() && hints->value.IsObject()) {
        user.hints.defeatAnswered = readBool(hints->value, "defeat", false);
        user.hints.slotFitted = readBool(hints->value, "slot", false);
        user.hints.armoryDrawn = readBool(hints->value, "drawn", false);
    }
    user.stats = readStatistics(document);
    // Needs the stage set above. It can only raise the record: a stored 3-5 stays with the stage
    // at 2-9 and becomes 3-7 with the stage at 3-7. For a document without statistics it starts
    // from 1-1.
    user.stats.reach(user.getStageGrade(), user.getStageLevel());
    user.away = readAway(document);
    user.adPromise = readPromise(document);

    const InfoWall* maxHp = GameMgr::GetWallInfo(WALL_MAX_HP);
    const double fullHp = maxHp->getValue(maxHp->getLevel());
    // With a full value of 500, a stored 800 is cut to 500 and 120 stays 120. A missing member
    // reads as 0, which the last check below turns into the full 500.
    double hp = std::min(readNumber(document, "wallHp", 0), fullHp);
    // A value whose held form is not finite could never be written again (the progress would stop
    // being saved); it reads as a missing member.
    if (!std::isfinite(KvEncrypt::SimpleEncrypt(hp))) hp = 0;
    // A wall stored fallen was saved during a defeat that ended with the program: the new run starts
    // with the wall restored, as the defeat would have left it.
    if (hp <= 0) hp = fullHp;
    // Scaled again for memory, the reverse of the step in WriteProgress, and only after the
    // comparisons above, which are made in plain hit points.
    user.wallHp = KvEncrypt::SimpleEncrypt(hp);
    return true;
}
