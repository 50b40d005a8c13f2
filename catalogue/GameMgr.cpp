/*
 * Holds the game's data tables in one shared catalogue and answers the balance questions built on
 * them. A load empties the catalogue, then takes each table's text, decrypts it unless it starts
 * as a JSON array, and passes its rows to that table's reader, which pulls typed columns through
 * FindData. The first bad column stops the load and leaves its description for the error getters.
 * Lookups scan the lists in file order, and most fall back to another row when nothing matches.
 * Rates and prices combine fixed numbers per stage mode with a level curve whose slopes come from
 * the current profile at the time of the call.
 */
#include "catalogue/GameMgr.h"

#include <rapidjson/document.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "catalogue/Language.h"
#include "catalogue/ProfileLink.h"
#include "catalogue/TextFormat.h"
#include "engine/base/Random.h"
#include "engine/services/FileUtils.h"
#include "profile/KvEncrypt.h"

namespace {

// The lists own the rows through their references. Row order is file order, and the fallbacks,
// grades and mission levels below depend on it.
struct Catalogue {
    eng::RefVector<InfoAmmo> ammo;
    eng::RefVector<InfoWall> wall;
    eng::RefVector<InfoPart> part;
    eng::RefVector<InfoShop> shop;
    eng::RefVector<InfoEnemy> enemy;
    eng::RefVector<InfoGradeData> grade;
    eng::RefVector<InfoMission> mission;
    bool loaded = false;
    // Written at the start of a parse, whether or not it succeeds, so a title alone does not mean
    // that a load failed; the return value tells.
    std::string errorTitle;
    std::string errorDesc;
    // The row being read, counted from 1; describeRow puts it in the error text.
    int rowCounter = 0;
    // Rows seen per mission type in the current read of "mission_all"; gives each row its level.
    std::unordered_map<int, int> missionLevels;
};

Catalogue& catalogue() {
    static Catalogue instance;
    return instance;
}

// The record an empty table answers with: every number 0 (levels and grades too), shared and never freed.
template <typename T>
T* makeEmptyRecord() {
    T* record = new T();
    // The requires tests let one template serve every row type: a type without the setter drops
    // the call at compile time.
    if constexpr (requires { record->setLevel(0); }) record->setLevel(0);
    if constexpr (requires { record->setGrade(0); }) record->setGrade(0);
    return record;
}

template <typename T>
T* emptyRecord() {
    // One record per row type, made on first use. All callers get the same pointer, so a value
    // written to it would show up in every later empty-table answer.
    static T* record = makeEmptyRecord<T>();
    return record;
}

// First row with the index, else the first row.
template <typename T, typename Key>
T* findOrFirst(const eng::RefVector<T>& list, int index, Key key) {
    // An empty list has no front to fall back to, so this test must come before the loop and the
    // return below it.
    if (list.empty()) return emptyRecord<T>();
    for (T* row : list)
        if ((row->*key)() == index) return row;
    return list.front();
}

// First row with the index, else the last row.
template <typename T, typename Key>
T* findOrLast(const eng::RefVector<T>& list, int index, Key key) {
    if (list.empty()) return emptyRecord<T>();
    for (T* row : list)
        if ((row->*key)() == index) return row;
    return list.back();
}

void describe(const char* format, const char* text) {
    catalogue().errorDesc = TextFormat::Format(format, text);
}

// The format must take the row number first and the key second, as the arguments are passed in
// that order.
void describeRow(const char* format, const char* key) {
    catalogue().errorDesc = TextFormat::Format(format, catalogue().rowCounter, key);
}

// Steps 1 and 2 of every FindData: the member must exist, and null is refused or read as zero.
// Returns the value to convert, or null with `result` set when the lookup is already decided.
const rapidjson::Value* lookUp(const rapidjson::Value& row, const char* key, bool notNull, bool& result) {
    const auto it = row.FindMember(key);
    if (it == row.MemberEnd()) {
        describe("[%s] is Not Found", key);
        result = false;
        return nullptr;
    }
    // Null splits two ways: a required column fails with a message, an optional one succeeds, and
    // the null pointer returned tells FindData to write its zero value.
    if (it->value.IsNull()) {
        if (notNull) describeRow("[%d][%s] is Null", key);
        result = !notNull;
        return nullptr;
    }
    return &it->value;
}

// The columns are read into locals before the record is made, so a row that fails halfway adds
// nothing to the list and leaves nothing to free. The other readers work the same way.
bool readAmmo(const rapidjson::Value& row) {
    int idx = 0, count = 0;
    std::string name;
    float power = 0, range = 0, delay = 0, splashRange = 0, splashAngle = 0;
    if (!GameMgr::FindData(row, "idx", idx, true) || !GameMgr::FindData(row, "name", name, true) ||
        !GameMgr::FindData(row, "power", power, true) || !GameMgr::FindData(row, "range", range, true) ||
        !GameMgr::FindData(row, "delay", delay, true) || !GameMgr::FindData(row, "count", count, true) ||
        !GameMgr::FindData(row, "splash_range", splashRange, true) ||
        !GameMgr::FindData(row, "splash_angle", splashAngle, true))
        return false;
    auto* info = new InfoAmmo();
    info->setIndex(idx);
    info->setName(name);
    info->setDataPower(power);
    info->setDelay(delay);
    info->setRange(range);
    // The column is read as an int, so a fractional count in the table is refused, although the
    // record keeps it as a float.
    info->setCount(static_cast<float>(count));
    info->setSplashRange(splashRange);
    info->setSplashAngle(splashAngle);
    catalogue().ammo.pushBack(info);
    // Drops the reference that came with new. The list took its own in pushBack, so the record now
    // lives as long as something still holds it, and the release must come after the push.
    info->release();
    return true;
}

bool readPart(const rapidjson::Value& row) {
    int idx = 0;
    std::string name, desc;
    float power = 0, prob = 0, probAdd = 0, effect = 0, effectAdd = 0;
    if (!GameMgr::FindData(row, "idx", idx, true) || !GameMgr::FindData(row, "name", name, true) ||
        !GameMgr::FindData(row, "desc", desc, true) || !GameMgr::FindData(row, "power", power, true) ||
        !GameMgr::FindData(row, "prob", prob, true) || !GameMgr::FindData(row, "prob_add", probAdd, true) ||
        !GameMgr::FindData(row, "effect", effect, true) ||
        !GameMgr::FindData(row, "effect_add", effectAdd, true))
        return false;
    auto* info = new InfoPart();
    info->setIndex(idx);
    info->setName(name);
    info->setDesc(desc);
    info->setDataPower(power);
    info->setDataProb(prob);
    info->setDataProbAdd(probAdd);
    info->setDataEffect(effect);
    info->setDataEffectAdd(effectAdd);
    catalogue().part.pushBack(info);
    info->release();
    return true;
}

bool readWall(const rapidjson::Value& row) {
    int idx = 0;
    std::string name, desc, desc2;
    float value = 0, price = 0;
    if (!GameMgr::FindData(row, "idx", idx, true) || !GameMgr::FindData(row, "name", name, true) ||
        !GameMgr::FindData(row, "desc", desc, true) || !GameMgr::FindData(row, "desc2", desc2, true) ||
        !GameMgr::FindData(row, "value", value, true) || !GameMgr::FindData(row, "price", price, true))
        return false;
    auto* info = new InfoWall();
    info->setIndex(idx);
    info->setName(name);
    info->setDesc(desc);
    info->setDesc2(desc2);
    info->setDataValue(value);
    info->setDataPrice(price);
    catalogue().wall.pushBack(info);
    info->release();
    return true;
}

// The r_ columns describe what the buyer receives and the p_ columns what it costs; both are a
// type, an index within that type and a count.
bool readShop(const rapidjson::Value& row) {
    int idx = 0, rewardType = 0, rewardIndex = 0, rewardCount = 0, priceType = 0, priceIndex = 0,
        priceCount = 0;
    std::string name, desc;
    if (!GameMgr::FindData(row, "idx", idx, true) || !GameMgr::FindData(row, "name", name, true) ||
        !GameMgr::FindData(row, "desc", desc, true) || !GameMgr::FindData(row, "r_type", rewardType, true) ||
        !GameMgr::FindData(row, "r_index", rewardIndex, true) ||
        !GameMgr::FindData(row, "r_count", rewardCount, true) ||
        !GameMgr::FindData(row, "p_type", priceType, true) ||
        !GameMgr::FindData(row, "p_index", priceIndex, true) ||
        !GameMgr::FindData(row, "p_count", priceCount, true))
        return false;
    auto* info = new InfoShop();
    info->setIndex(idx);
    info->setName(name);
    info->setDesc(desc);
    info->setRewardType(rewardType);
    info->setRewardIndex(rewardIndex);
    info->setRewardCount(rewardCount);
    info->setPriceType(priceType);
    info->setPriceIndex(priceIndex);
    info->setPriceCount(priceCount);
    catalogue().shop.pushBack(info);
    info->release();
    return true;
}

bool readEnemy(const rapidjson::Value& row) {
    int idx = 0;
    std::string name, desc;
    float power = 0, range = 0, delay = 0, speed = 0, life = 0;
    if (!GameMgr::FindData(row, "idx", idx, true) || !GameMgr::FindData(row, "name", name, true) ||
        !GameMgr::FindData(row, "desc", desc, true) || !GameMgr::FindData(row, "power", power, true) ||
        !GameMgr::FindData(row, "range", range, true) || !GameMgr::FindData(row, "delay", delay, true) ||
        !GameMgr::FindData(row, "speed", speed, true) || !GameMgr::FindData(row, "life", life, true))
        return false;
    auto* info = new InfoEnemy();
    info->setIndex(idx);
    info->setName(name);
    info->setDesc(desc);
    info->setDataPower(power);
    info->setRange(range);
    info->setDelay(delay);
    info->setSpeed(speed);
    info->setLife(life);
    catalogue().enemy.pushBack(info);
    info->release();
    return true;
}

// Rows should stand in ascending order of max_level, since GetGrade takes the first one that
// reaches a level, and GetGradeMax takes the number of rows as the top grade.
bool readGrade(const rapidjson::Value& row) {
    int grade = 0, mainGrade = 0, mainCount = 0, subGrade = 0, subCount = 0, maxLevel = 0;
    if (!GameMgr::FindData(row, "grade", grade, true) ||
        !GameMgr::FindData(row, "main_grade", mainGrade, true) ||
        !GameMgr::FindData(row, "main_count", mainCount, true) ||
        !GameMgr::FindData(row, "sub_grade", subGrade, true) ||
        !GameMgr::FindData(row, "sub_count", subCount, true) ||
        !GameMgr::FindData(row, "max_level", maxLevel, true))
        return false;
    auto* info = new InfoGradeData();
    info->setGrade(grade);
    info->setMaterialMainGrade(mainGrade);
    info->setMaterialMainCount(mainCount);
    info->setMaterialSubGrade(subGrade);
    info->setMaterialSubCount(subCount);
    info->setMaxLevel(maxLevel);
    catalogue().grade.pushBack(info);
    info->release();
    return true;
}

// The table has no level column: a row's level is its place among the rows of its type. If three
// rows share an idx, they become levels 1, 2 and 3, so reordering them in the file renumbers the
// missions.
bool readMission(const rapidjson::Value& row) {
    int idx = 0;
    if (!GameMgr::FindData(row, "idx", idx, true)) return false;
    // The level counts as soon as the type is known, even when a later column fails.
    const int level = ++catalogue().missionLevels[idx];
    std::string name, desc;
    double max = 0;
    int rewardType = 0, rewardIndex = 0, rewardCount = 0;
    if (!GameMgr::FindData(row, "name", name, true) || !GameMgr::FindData(row, "desc", desc, true) ||
        !GameMgr::FindData(row, "max", max, true) || !GameMgr::FindData(row, "r_type", rewardType, true) ||
        !GameMgr::FindData(row, "r_index", rewardIndex, true) ||
        !GameMgr::FindData(row, "r_count", rewardCount, true))
        return false;
    auto* info = new InfoMission();
    info->setIndex(idx);
    info->setLevel(level);
    info->setName(name);
    info->setDesc(desc);
    info->setMaxCount(max);
    info->setRewardType(rewardType);
    info->setRewardIndex(rewardIndex);
    info->setRewardCount(rewardCount);
    catalogue().mission.pushBack(info);
    info->release();
    return true;
}

// Lets a table without a reader pass: its text must still be an array of objects, but nothing is
// stored.
bool readNothing(const rapidjson::Value&) {
    return true;
}

using RowReader = bool (*)(const rapidjson::Value&);

RowReader readerFor(const std::string& name) {
    if (name == "ammo") return readAmmo;
    if (name == "wall") return readWall;
    if (name == "part") return readPart;
    if (name == "shop") return readShop;
    if (name == "enemy") return readEnemy;
    if (name == "grade_data") return readGrade;
    if (name == "mission_all") return readMission;
    return readNothing;
}

// The scaling curve 1 + up * S, where every level of the k-th block of `unit` levels adds k * up.
// The block sum runs in float and the remaining steps in double, one addition per level.
double curve(int level, float up, float unitValue) {
    // A block length below 1 would divide by zero; it counts as 1.
    int unit = 1;
    // Converting a float of 2^31 or more to int is undefined, so such lengths are capped here. NaN
    // fails both comparisons and keeps the length of 1.
    if (unitValue >= 2147483647.0f) {
        unit = INT_MAX;
    } else if (unitValue >= 1.0f) {
        unit = static_cast<int>(unitValue);
    }
    // Steps above level 1, split into q full blocks and n steps into block k. Level 25 with unit
    // 10 and up 0.5 gives a = 24, q = 2, n = 4 and k = 3. Widening first keeps the subtraction
    // from overflowing at the lowest int.
    const long long a = static_cast<long long>(level) - 1;
    const long long q = a / unit;
    const long long n = a % unit;
    const long long k = q + 1;
    // The full blocks in closed form: q blocks add unit × up × (1 + … + q), which equals (a − n) ×
    // up × k ÷ 2. In the example that is 20 × 0.75 + 1 = 16, the same as ten steps of 0.5 and ten
    // of 1 on top of 1.
    double base =
        static_cast<double>(static_cast<float>(a - n) * (up * (static_cast<float>(k) * 0.5f)) + 1.0f);
    // The example goes on with four steps of 1.5, from 16 to 22. Multiplying the step by n could
    // round differently from adding it n times. Level 0 and some levels below it make n negative
    // and skip this.
    if (n >= 1) {
        const auto step = static_cast<double>(up * static_cast<float>(k));
        for (long long i = 0; i < n; ++i)
            base += step;
    }
    return base;
}

// The column of the stage-mode table: mode 0, mode 1, or mode 2 and any other value.
float byMode(int mode, float few, float normal, float many) {
    return mode == STAGE_MODE_FEW ? few : (mode == STAGE_MODE_NORMAL ? normal : many);
}

// Scales enemy stats and gold alike, so in the mode with the factor 4 both are sixteen times those
// of the mode with 0.25 at the same level.
float modeFactor(StageMode mode) {
    return byMode(mode, 4.0f, 1.0f, 0.25f);
}

}  // namespace

// Releases the rows, so a pointer taken from a lookup before this call may dangle unless its
// holder kept a reference. The error texts stay, and the mission counters are reset when their
// table is next read.
void GameMgr::ClearData() {
    Catalogue& c = catalogue();
    c.loaded = false;
    c.ammo.clear();
    c.wall.clear();
    c.part.clear();
    c.shop.clear();
    c.enemy.clear();
    c.grade.clear();
    c.mission.clear();
}

// Stops at the first table that fails. Tables read before it, and the rows before the bad one,
// stay in the catalogue, but IsLoad() remains false; calling again starts from empty lists.
bool GameMgr::LoadData() {
    ClearData();
    Catalogue& c = catalogue();
    static const char* const kTables[] = {"ammo",  "wall",       "part",       "shop",
                                          "enemy", "grade_data", "mission_all"};
    for (const char* name : kTables)
        if (!ParseJsonData(name)) return false;
    c.loaded = true;
    return true;
}

bool GameMgr::IsLoad() {
    return catalogue().loaded;
}

bool GameMgr::ParseJsonData(const std::string& name) {
    return ParseJsonText(name, eng::FileUtils::getInstance()->getStringFromFile("data/" + name + ".txt"));
}

// Appends to the table's list without clearing it, so reading the same table twice without
// ClearData doubles its rows. The text is taken by value because it is changed below, first by the
// padding and then by the parser.
bool GameMgr::ParseJsonText(const std::string& name, std::string text) {
    Catalogue& c = catalogue();
    // The root must be an array, so a leading bracket marks plain JSON. The test looks at the very
    // first byte: a plain file that starts with a space or a byte order mark would be sent through
    // decryption.
    if (text.empty() || text[0] != '[') text = KvEncrypt::AesDecrypt(text.c_str());

    // In-place parsing with UTF-8 validation reads up to three bytes past a multi-byte sequence cut
    // short by the end of the text; the padding keeps those reads inside the buffer. The iterative
    // parser keeps its nesting on the heap, so deeply nested brackets cannot overflow the stack.
    text.append(3, '\0');
    // In-place parsing leaves the document's strings pointing into the text, so the text must
    // neither change nor go away while rows are read. The readers copy strings out, so nothing
    // refers to it afterwards.
    rapidjson::Document document;
    document.ParseInsitu<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(text.data());
    c.errorTitle = TextFormat::Format("[%s] Data Error", name);
    // The loader takes only an array of row objects; anything else is rejected like broken JSON.
    if (document.HasParseError() || !document.IsArray()) {
        describe("[%s] is Parse Error", name.c_str());
        return false;
    }

    // Without this a second read would go on counting: a type with five rows would start again at
    // level 6.
    if (name == "mission_all") c.missionLevels.clear();
    const RowReader reader = readerFor(name);
    c.rowCounter = 0;
    for (const auto& row : document.GetArray()) {
        // Counted before the row is read, so an error in the first row names row 1.
        ++c.rowCounter;
        if (!row.IsObject()) {
            describe("[%s] is Parse Error", name.c_str());
            return false;
        }
        // The reader has already left the reason in the error description, so it must not be
        // overwritten here.
        if (!reader(row)) return false;
    }
    return true;
}

std::string GameMgr::GetParseErrorTitle() {
    return catalogue().errorTitle;
}

std::string GameMgr::GetParseErrorDesc() {
    return catalogue().errorDesc;
}

// On failure the output keeps its old value and the error description is set; an optional null
// gives 0. The overloads differ in the accepted JSON type and in their zero value.
bool GameMgr::FindData(const rapidjson::Value& row, const char* key, int& out, bool notNull) {
    bool result = false;
    const rapidjson::Value* value = lookUp(row, key, notNull, result);
    if (!value) {
        if (result) out = 0;
        return result;
    }
    // There is no conversion: 5.0 and "5" are refused, and so is a whole number beyond 32 bits.
    if (!value->IsInt()) {
        describeRow("[%d][%s] is Not Int", key);
        return false;
    }
    out = value->GetInt();
    return true;
}

bool GameMgr::FindData(const rapidjson::Value& row, const char* key, std::string& out, bool notNull) {
    bool result = false;
    const rapidjson::Value* value = lookUp(row, key, notNull, result);
    if (!value) {
        if (result) out.clear();
        return result;
    }
    if (!value->IsString()) {
        describeRow("[%d][%s] is Not String", key);
        return false;
    }
    // Copies by length, so a zero character inside the string does not cut it short.
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

bool GameMgr::FindData(const rapidjson::Value& row, const char* key, float& out, bool notNull) {
    bool result = false;
    const rapidjson::Value* value = lookUp(row, key, notNull, result);
    if (!value) {
        if (result) out = 0;
        return result;
    }
    // A fraction within the float range, or a 32-bit integer.
    if (!value->IsFloat() && !value->IsInt()) {
        describeRow("[%d][%s] is Not Float", key);
        return false;
    }
    // GetDouble also accepts the integers let through above. Narrowing to float can round a large
    // one: 16777217 becomes 16777216.
    out = static_cast<float>(value->GetDouble());
    return true;
}

bool GameMgr::FindData(const rapidjson::Value& row, const char* key, double& out, bool notNull) {
    bool result = false;
    const rapidjson::Value* value = lookUp(row, key, notNull, result);
    if (!value) {
        if (result) out = 0;
        return result;
    }
    // A whole number beyond the 32-bit range needs a decimal point in the table: 3000000000 is
    // refused, 3000000000.0 is read. Mission goals come through here.
    if (!value->IsDouble() && !value->IsInt()) {
        describeRow("[%d][%s] is Not Double", key);
        return false;
    }
    out = value->GetDouble();
    return true;
}

bool GameMgr::FindData(const rapidjson::Value& row, const char* key, bool& out, bool notNull) {
    bool result = false;
    const rapidjson::Value* value = lookUp(row, key, notNull, result);
    if (!value) {
        if (result) out = false;
        return result;
    }
    // Takes true and false alone; 0 and 1 are numbers and fail.
    if (!value->IsBool()) {
        describeRow("[%d][%s] is Not Bool", key);
        return false;
    }
    out = value->GetBool();
    return true;
}

bool GameMgr::FindData(const rapidjson::Value& row, const char* key, std::int64_t& out, bool notNull) {
    bool result = false;
    const rapidjson::Value* value = lookUp(row, key, notNull, result);
    if (!value) {
        if (result) out = 0;
        return result;
    }
    if (!value->IsInt64()) {
        describeRow("[%d][%s] is Not Int64", key);
        return false;
    }
    out = value->GetInt64();
    return true;
}

// This and the list getters below return the live list, not a copy, so a reload changes what the
// caller holds and must not happen during a loop over it.
const eng::RefVector<InfoAmmo>& GameMgr::GetAmmoInfo() {
    return catalogue().ammo;
}
const eng::RefVector<InfoWall>& GameMgr::GetWallInfo() {
    return catalogue().wall;
}
const eng::RefVector<InfoPart>& GameMgr::GetPartInfo() {
    return catalogue().part;
}
const eng::RefVector<InfoShop>& GameMgr::GetShopInfo() {
    return catalogue().shop;
}
const eng::RefVector<InfoEnemy>& GameMgr::GetEnemyInfo() {
    return catalogue().enemy;
}
const eng::RefVector<InfoGradeData>& GameMgr::GetGradeInfo() {
    return catalogue().grade;
}
const eng::RefVector<InfoMission>& GameMgr::GetMissionInfo() {
    return catalogue().mission;
}

// An unknown index yields the first row and an empty table the zero record, so a caller that must
// know whether the index exists has to compare the index of the result.
InfoAmmo* GameMgr::GetAmmoInfo(int index) {
    return findOrFirst(catalogue().ammo, index, &InfoAmmo::getIndex);
}

InfoEnemy* GameMgr::GetEnemyInfo(int index) {
    return findOrFirst(catalogue().enemy, index, &InfoEnemy::getIndex);
}

InfoPart* GameMgr::GetPartInfo(int index) {
    return findOrFirst(catalogue().part, index, &InfoPart::getIndex);
}

InfoWall* GameMgr::GetWallInfo(int index) {
    return findOrFirst(catalogue().wall, index, &InfoWall::getIndex);
}

// Unlike the lookups above, an unknown index here yields the last row.
InfoShop* GameMgr::GetShopInfo(int index) {
    return findOrLast(catalogue().shop, index, &InfoShop::getIndex);
}

// A grade past the table gets the last row, which suits a grade above the top one; a grade of 0 or
// less lands there too.
InfoGradeData* GameMgr::GetGradeData(int grade) {
    return findOrLast(catalogue().grade, grade, &InfoGradeData::getGrade);
}

int GameMgr::GetGradeMax() {
    return static_cast<int>(catalogue().grade.size());
}

// Each row covers the levels up to and including its max level. With limits of 10, 20 and 30,
// level 10 belongs to the first row, 11 to the second and 31, past them all, to the last.
int GameMgr::GetGrade(int level) {
    const auto& grades = catalogue().grade;
    for (InfoGradeData* row : grades)
        if (row->getMaxLevel() >= level) return row->getGrade();
    return grades.empty() ? emptyRecord<InfoGradeData>()->getGrade() : grades.back()->getGrade();
}

// Builds a new list in level order. It holds its own references, so these rows outlive a reload; a
// type without rows gives an empty list.
eng::RefVector<InfoMission> GameMgr::GetMissionInfo(MissionType type) {
    eng::RefVector<InfoMission> chain;
    for (InfoMission* row : catalogue().mission)
        if (row->getIndex() == type) chain.pushBack(row);
    return chain;
}

// Null means that there is no such level, unlike the lookups by index, which fall back to another
// row. Callers must check for it.
InfoMission* GameMgr::GetMissionInfo(MissionType type, int level) {
    for (InfoMission* row : catalogue().mission)
        if (row->getIndex() == type && row->getLevel() == level) return row;
    return nullptr;
}

int GameMgr::GetMissionMax(MissionType type) {
    int count = 0;
    for (InfoMission* row : catalogue().mission)
        if (row->getIndex() == type) ++count;
    return count;
}

// Levels count from 1, so a type with three rows is at its end from level 3 on. A type without
// rows counts as finished from level 0.
bool GameMgr::IsMissionMax(MissionType type, int level) {
    return level >= GetMissionMax(type);
}

int GameMgr::GetStageEnemy(int stageLevel, int pick) {
    // Melee kinds step up every 100 levels from level 101; throwers join at 51 and step up every
    // 100 levels from there.
    struct Band {
        int upTo;
        int first;
        int second;
    };
    // The first band whose upper level is not exceeded wins, so the entries must stay in ascending
    // order. Level 120 falls in the band up to 150: pick 1 gives kind 2 and pick 2 gives kind 11.
    // Up to level 50 both picks give kind 1.
    static constexpr Band kBands[] = {
        {50, 1, 1},   {100, 1, 11}, {150, 2, 11}, {200, 2, 12}, {250, 3, 12},  {300, 3, 13}, {350, 4, 13},
        {400, 4, 14}, {450, 5, 14}, {500, 5, 15}, {550, 6, 15}, {600, 6, 16},  {650, 7, 16}, {700, 7, 17},
        {750, 8, 17}, {800, 8, 18}, {850, 9, 18}, {900, 9, 19}, {950, 10, 19},
    };
    // Kept when no band matches, that is from level 951 on.
    int first = 10, second = 20;
    for (const Band& band : kBands) {
        if (stageLevel <= band.upTo) {
            first = band.first;
            second = band.second;
            break;
        }
    }
    return pick <= 1 ? first : second;
}

std::string GameMgr::GetStageGradeName(int grade) {
    // The first five grades have names of their own. Later ones share a pattern with a number
    // counted from 1: grade 6 gives 1 and grade 8 gives 3.
    if (grade >= 1 && grade <= 5) return Language::Lang(TextFormat::Format("mode_grade_name%d", grade));
    return TextFormat::Format(Language::Lang("mode_grade_name6"), static_cast<long long>(grade) - 5);
}

std::string GameMgr::GetStageModeName(StageMode mode) {
    // Modes count from 0 but the text keys from 1, so mode 0 reads mode_type_name1; a mode outside
    // the three gets an empty name instead of a missing key.
    if (mode < 0 || mode > 2) return std::string();
    return Language::Lang(TextFormat::Format("mode_type_name%d", static_cast<int>(mode) + 1));
}

std::string GameMgr::GetShopName(ShopType type) {
    return Language::Lang(TextFormat::Format("shop_tab_%d", type));
}

// The level and the mode alone set the result. At level 1 the curve is 1, so the rate there is the
// mode's factor.
double GameMgr::GetEnemyStatRate(int grade, int level, StageMode mode) {
    const ProfileLink& profile = ProfileLink::current();
    return modeFactor(mode) * curve(level, profile.getTmpEnemyRateUp(), profile.getTmpEnemyRateUnit());
}

// Has a slope and block length apart from those of the stats, and the profile's global multiplier
// on top, so gold and enemy strength can be tuned separately.
double GameMgr::GetEnemyGoldRate(int grade, int level, StageMode mode) {
    const ProfileLink& profile = ProfileLink::current();
    return modeFactor(mode) * curve(level, profile.getTmpGetGoldUp(), profile.getTmpGetGoldUnit()) *
           profile.getTmpRate();
}

double GameMgr::GetUpgradeStatRate(int grade, int level) {
    const ProfileLink& profile = ProfileLink::current();
    return curve(level, profile.getTmpMyRateUp(), profile.getTmpMyRateUnit());
}

double GameMgr::GetUpgradeGoldRate(int grade, int level) {
    const ProfileLink& profile = ProfileLink::current();
    // Grows by a fixed amount per level on top of the gold curve: with a setting of 0.1, level 1
    // gives 1 and level 11 gives 2.
    const double slope = 1.0 + static_cast<double>(level - 1) * static_cast<double>(profile.getTmpUseGold());
    // The global multiplier cancels out; with a multiplier of 0 there is nothing to divide by.
    const int rate = profile.getTmpRate();
    // Both branches come to the plain gold curve, since the normal mode's factor is 1. Prices
    // therefore follow what enemies pay at that level but do not rise with a gold bonus.
    const double gold = rate == 0 ? curve(level, profile.getTmpGetGoldUp(), profile.getTmpGetGoldUnit())
                                  : GetEnemyGoldRate(grade, level, STAGE_MODE_NORMAL) / rate;
    return slope * gold;
}

// At level 1 both the slope and the curve are 1, so the price is the base price, rounded. In the
// default rounding mode an exact half goes to the even number: 12.5 becomes 12.
double GameMgr::GetUpgradePrice(double basePrice, int grade, int level) {
    // The curve's float steps land a hair off whole prices; nearbyint is exact at every size.
    return std::nearbyint(basePrice * GetUpgradeGoldRate(grade, level));
}

float GameMgr::GetStageModeRate(StageMode mode) {
    return modeFactor(mode);
}

float GameMgr::GetStageModeSpeedRate(StageMode mode) {
    return byMode(mode, 0.6f, 0.8f, 1.0f);
}

// Reads the mode from the current profile instead of taking it as an argument. The numbers equal
// those of modeFactor but are written out separately, so a change there does not reach this one.
float GameMgr::GetStageModeDelay() {
    return byMode(ProfileLink::current().getStageMode(), 4.0f, 1.0f, 0.25f);
}

int GameMgr::GetStageModeCount() {
    return 1;
}

// A chance as a fraction, scaled by the global multiplier: at 3, the first mode gives 1 in 100.
// Coins below are ten times as likely in every mode.
float GameMgr::GetStageModeRubyProb(StageMode mode) {
    return byMode(mode, 1.0f / 300.0f, 1.0f / 1200.0f, 1.0f / 4800.0f) *
           static_cast<float>(ProfileLink::current().getTmpRate());
}

float GameMgr::GetStageModeCoinProb(StageMode mode) {
    return byMode(mode, 1.0f / 30.0f, 1.0f / 120.0f, 1.0f / 480.0f) *
           static_cast<float>(ProfileLink::current().getTmpRate());
}

float GameMgr::GetWallHealCoolTime() {
    return 1.0f;
}

int GameMgr::GetGachaPriceIndex(ItemType type, int draw) {
    return draw == 1 || draw == 2 ? GOODS_COIN : GOODS_RUBY;
}

// Ten at once cost less than ten single draws: 45 coins instead of 50, and 950 rubies instead of
// 1000. The currency comes from GetGachaPriceIndex, so the two must agree on the draw numbers.
int GameMgr::GetGachaPriceCount(ItemType type, int draw) {
    switch (draw) {
        case 1:
            return 5;
        case 2:
            return 45;
        case 3:
            return 100;
        case 4:
            return 950;
        default:
            return 10000;
    }
}

int GameMgr::GetGachaRewardCount(ItemType type, int draw) {
    switch (draw) {
        case 1:
        case 3:
            return 1;
        case 2:
        case 4:
            return 10;
        default:
            return 0;
    }
}

// Rolls the kinds for one purchase, one entry per reward; duplicates are possible because the
// rolls are independent. The odds shown to players come from GetGachaOdds, which repeats these
// numbers, so both must be changed together.
std::vector<int> GameMgr::GetGachaIndex(ItemType type, int draw) {
    std::vector<int> kinds;
    if (draw < 1 || draw > 4) return kinds;
    const int count = GetGachaRewardCount(type, draw);
    kinds.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (draw >= 3) {
            kinds.push_back(eng::Random::rangeInt(4, 10));
            continue;
        }
        // The comparisons mix float and double on purpose; they set the exact odds.
        const auto r = static_cast<float>(eng::Random::raw01());
        // One roll is compared with running totals, so the order of the tests matters: 0.5, 0.8
        // and 0.97 leave shares of 50, 30, 17 and 3 percent. A roll of 0.6 gives kind 2.
        if (r <= 0.5f) {
            kinds.push_back(1);
        } else if (static_cast<double>(r) <= 0.8) {
            kinds.push_back(2);
        } else if (r <= 0.97f) {
            kinds.push_back(3);
        } else {
            kinds.push_back(eng::Random::rangeInt(4, 10));
        }
    }
    return kinds;
}

std::vector<GameMgr::GachaOdds> GameMgr::GetGachaOdds(ItemType, int draw) {
    constexpr int kFirstRare = 4, kLastRare = 10;
    constexpr double kRareKinds = kLastRare - kFirstRare + 1;
    std::vector<GachaOdds> odds;
    if (draw < 1 || draw > 4) return odds;
    const bool premium = draw >= 3;
    if (!premium) odds = {{1, 0.5}, {2, 0.3}, {3, 0.17}};
    // Splits the rare share evenly over seven kinds: about 14.3 percent each in a premium draw,
    // and about 0.43 percent each in a basic one, where the first three kinds take the other 97
    // percent.
    for (int kind = kFirstRare; kind <= kLastRare; ++kind)
        odds.push_back({kind, (premium ? 1.0 : 0.03) / kRareKinds});
    return odds;
}

// Type 0 stands for an item not yet known and shows the box; weapon 3 gives weapon3.png. Goods
// other than gold and coins get the ruby icon.
std::string GameMgr::GetResourcesPath(E_Resources resource, int type) {
    switch (resource) {
        case RESOURCES_GOODS:
            if (type == GOODS_GOLD) return "icon_gold.png";
            if (type == GOODS_COIN) return "icon_coin.png";
            return "icon_ruby.png";
        case RESOURCES_AMMO:
            return type == 0 ? "icon_box.png" : TextFormat::Format("weapon%d.png", type);
        case RESOURCES_PART:
            return type == 0 ? "icon_box.png" : TextFormat::Format("part%d.png", type);
        default:
            return "icon_ruby.png";
    }
}

std::string GameMgr::GetResourcesName(E_Resources resource, int type) {
    switch (resource) {
        case RESOURCES_AMMO:
            // The name column holds a text key, translated here. An index not in the table gives
            // the first weapon's name, as the lookup falls back to that row.
            return Language::Lang(GetAmmoInfo(type)->getName());
        case RESOURCES_PART:
            return Language::Lang(GetPartInfo(type)->getName());
        case RESOURCES_GOODS:
            if (type == GOODS_GOLD) return Language::Lang("goods_gold");
            if (type == GOODS_RUBY) return Language::Lang("goods_ruby");
            if (type == GOODS_COIN) return Language::Lang("goods_coin");
            return "Unknown";
        default:
            return "Unknown";
    }
}
