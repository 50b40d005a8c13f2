/*
 * Checks how GameMgr turns the table files into its lists of records, and what is left behind when
 * a table is faulty. Most tests build a TempResources folder, swap in a fixture or written text,
 * call LoadData and compare list sizes, field values and the stored error title and description.
 * The lists and error texts are static state of GameMgr that outlives a test, so each expectation
 * has to follow the load or parse it is about. The FindData tests skip the files and read single
 * members from an in-memory JSON document. ListSizes gives the sizes of the seven lists in the
 * order the tables are loaded, which makes a load that stopped early show as trailing zeros.
 */
#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "catalogue/GameMgr.h"
#include "config/BuildSettings.h"
#include "platform/DesktopHost.h"
#include "profile/KvEncrypt.h"

namespace catalogue_test {
namespace {

struct ListSizes {
    std::size_t ammo, wall, part, shop, enemy, grade, mission;
    // Lets EXPECT_EQ compare the seven sizes in one step; aggregate initialization then keeps the
    // expected values short.
    bool operator==(const ListSizes&) const = default;
};

ListSizes sizes() {
    return {GameMgr::GetAmmoInfo().size(),   GameMgr::GetWallInfo().size(),  GameMgr::GetPartInfo().size(),
            GameMgr::GetShopInfo().size(),   GameMgr::GetEnemyInfo().size(), GameMgr::GetGradeInfo().size(),
            GameMgr::GetMissionInfo().size()};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ListSizes. Without it a failed comparison would print raw bytes.
void PrintTo(const ListSizes& s, std::ostream* os) {
    *os << "{" << s.ammo << ", " << s.wall << ", " << s.part << ", " << s.shop << ", " << s.enemy << ", "
        << s.grade << ", " << s.mission << "}";
}

using LoaderTest = CatalogueTest;

TEST_F(LoaderTest, FixtureTablesLoadInFull) {
    TempResources resources;
    ASSERT_TRUE(GameMgr::LoadData()) << GameMgr::GetParseErrorDesc();
    EXPECT_TRUE(GameMgr::IsLoad());
    EXPECT_EQ(sizes(), (ListSizes{3, 2, 2, 3, 2, 3, 6}));
    // The title is set for each table as it is read, not only on failure, so after a full load it
    // still names the last table.
    EXPECT_EQ(GameMgr::GetParseErrorTitle(), "[mission_all] Data Error");

    // A float column written as an integer reads as that number; counts become floats.
    InfoAmmo* first = GameMgr::GetAmmoInfo().at(0);
    EXPECT_EQ(first->getDataPower(), 5.0f);
    EXPECT_EQ(first->getCount(), 3.0f);
    EXPECT_EQ(first->getRange(), 500.0f);
    EXPECT_EQ(first->getName(), "ammo_name_1");
    // Six significant digits survive the scrambled storage.
    EXPECT_EQ(GameMgr::GetAmmoInfo().at(1)->getDataPower(), 1234570.0f);
    EXPECT_EQ(GameMgr::GetAmmoInfo().at(1)->getRange(), 650.25f);
    InfoShop* shop = GameMgr::GetShopInfo().at(1);
    EXPECT_EQ(shop->getRewardCount(), 3000);
    EXPECT_EQ(shop->getPriceIndex(), 1);
    EXPECT_EQ(shop->getPriceCount(), 6);
    InfoWall* wall = GameMgr::GetWallInfo().at(0);
    EXPECT_EQ(wall->getDataValue(), 20000.0f);
    EXPECT_EQ(wall->getLevel(), 1);
    EXPECT_EQ(wall->getDesc2(), "wall_value_1");
    InfoEnemy* enemy = GameMgr::GetEnemyInfo().at(1);
    EXPECT_EQ(enemy->getIndex(), 11);
    EXPECT_EQ(enemy->getSpeed(), 55.0f);
    EXPECT_EQ(enemy->getDelay(), 2.5f);
    InfoGradeData* grade = GameMgr::GetGradeInfo().at(1);
    EXPECT_EQ(grade->getMaterialSubCount(), 2);
    EXPECT_EQ(grade->getMaxLevel(), 20);
}

// A mission's level is not a column but its position among the rows of the same type. The types 1,
// 2, 1, 1, 10, 5 therefore get the levels 1, 1, 2, 3, 1, 1, and moving rows of one type in the
// file renumbers them.
TEST_F(LoaderTest, MissionLevelsFollowFileOrderPerType) {
    TempResources resources;
    ASSERT_TRUE(GameMgr::LoadData());
    std::vector<std::pair<int, int>> typeAndLevel;
    for (InfoMission* m : GameMgr::GetMissionInfo())
        typeAndLevel.emplace_back(m->getIndex(), m->getLevel());
    EXPECT_EQ(typeAndLevel,
              (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {1, 3}, {10, 1}, {5, 1}}));
    // Targets are whole numbers: 2500.7 is kept as 2501.
    EXPECT_EQ(GameMgr::GetMissionInfo().at(2)->getMaxCount(), 2501.0);
    EXPECT_EQ(GameMgr::GetMissionMax(MISSION_KILL_NORMAL), 3);
    EXPECT_TRUE(GameMgr::IsMissionMax(MISSION_KILL_NORMAL, 3));
    EXPECT_FALSE(GameMgr::IsMissionMax(MISSION_KILL_NORMAL, 2));
    EXPECT_EQ(GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 3)->getRewardCount(), 15);
    // Type 1 has three rows, so level 4 lies past the end and gives a null pointer that callers
    // must check for.
    EXPECT_EQ(GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 4), nullptr);
    EXPECT_EQ(GameMgr::GetMissionInfo(MISSION_KILL_NORMAL).size(), 3u);

    // Reading the table again starts the levels afresh.
    ASSERT_TRUE(GameMgr::LoadData());
    // Row 3 is the third mission of type 1. Had the counters carried over from the first load, it
    // would read 6 here.
    EXPECT_EQ(GameMgr::GetMissionInfo().at(3)->getLevel(), 3);
}

TEST_F(LoaderTest, LoadingTwiceGivesTheSameLists) {
    TempResources resources;
    ASSERT_TRUE(GameMgr::LoadData());
    const ListSizes once = sizes();
    InfoAmmo* before = GameMgr::GetAmmoInfo().at(0);
    // Takes a reference of its own, so the row outlives the second load and its count can still be
    // read.
    before->retain();
    ASSERT_TRUE(GameMgr::LoadData());
    EXPECT_EQ(sizes(), once);
    // The old rows were let go: only this test still holds the one it kept.
    EXPECT_EQ(before->getReferenceCount(), 1u);
    // Balances the retain above; as the last reference, it frees the row.
    before->release();
}

// One faulty table with the message and list sizes expected after it. The sizes show both which
// table stopped the load and how many of its rows had been accepted.
struct Failure {
    const char* table;
    const char* fixtureFile;
    const char* description;
    ListSizes after;
};

// Names the case in test output by its table and fixture instead of a byte dump of the struct.
void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.table << " from " << f.fixtureFile;
}

class LoaderFailureTest : public LoaderTest, public ::testing::WithParamInterface<Failure> {};

// Replaces one good table per case, so the fault can only come from that table. The title names
// the table and the description names the row and column, or just the table when the text as a
// whole is rejected.
TEST_P(LoaderFailureTest, StopsAtTheFirstFaultAndNamesIt) {
    const Failure& f = GetParam();
    TempResources resources;
    resources.put(f.table, f.fixtureFile);
    EXPECT_FALSE(GameMgr::LoadData());
    EXPECT_FALSE(GameMgr::IsLoad());
    EXPECT_EQ(GameMgr::GetParseErrorTitle(), "[" + std::string(f.table) + "] Data Error");
    EXPECT_EQ(GameMgr::GetParseErrorDesc(), f.description);
    EXPECT_EQ(sizes(), f.after);
}

// Row numbers in messages count from 1 while the sizes count accepted rows: a null in row 3 of
// ammo gives "[3][range] is Null" and leaves 2 rows. A missing column is reported without a row
// number. Each new case needs its own fixture file, because the test name is derived from the file
// name.
INSTANTIATE_TEST_SUITE_P(
    Faults, LoaderFailureTest,
    ::testing::Values(
        // Rows read before the failing row stay; later tables stay empty.
        Failure{"ammo", "faults/ammo_missing_range.txt", "[range] is Not Found", {2, 0, 0, 0, 0, 0, 0}},
        Failure{"ammo", "faults/ammo_null_range.txt", "[3][range] is Null", {2, 0, 0, 0, 0, 0, 0}},
        Failure{"ammo", "faults/ammo_int_as_fraction.txt", "[1][idx] is Not Int", {0, 0, 0, 0, 0, 0, 0}},
        Failure{"ammo", "faults/ammo_int_too_big.txt", "[1][count] is Not Int", {0, 0, 0, 0, 0, 0, 0}},
        Failure{"ammo", "faults/ammo_name_number.txt", "[2][name] is Not String", {1, 0, 0, 0, 0, 0, 0}},
        Failure{"ammo", "faults/ammo_float_as_text.txt", "[1][power] is Not Float", {0, 0, 0, 0, 0, 0, 0}},
        Failure{"ammo", "faults/ammo_float_too_big.txt", "[1][power] is Not Float", {0, 0, 0, 0, 0, 0, 0}},
        Failure{
            "mission_all", "faults/mission_max_text.txt", "[1][max] is Not Double", {3, 2, 2, 3, 2, 3, 0}},
        // Strict JSON only, and only an array of row objects.
        Failure{"ammo", "faults/ammo_comment.txt", "[ammo] is Parse Error", {0, 0, 0, 0, 0, 0, 0}},
        Failure{"ammo", "faults/ammo_bad_utf8.txt", "[ammo] is Parse Error", {0, 0, 0, 0, 0, 0, 0}},
        Failure{"ammo", "faults/ammo_root_object.txt", "[ammo] is Parse Error", {0, 0, 0, 0, 0, 0, 0}},
        Failure{"ammo", "faults/ammo_row_not_object.txt", "[ammo] is Parse Error", {1, 0, 0, 0, 0, 0, 0}},
        // A failure in the fourth table keeps the three before it.
        Failure{"shop", "faults/shop_trailing_comma.txt", "[shop] is Parse Error", {3, 2, 2, 0, 0, 0, 0}},
        Failure{"shop", "faults/shop_null_in_row2.txt", "[2][p_count] is Null", {3, 2, 2, 1, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<Failure>& info) {
        // Cuts the folder and the extension: "faults/ammo_null_range.txt" becomes
        // "ammo_null_range". GoogleTest accepts only letters, digits and underscores here and
        // requires unique names, so slashes and dots must go.
        std::string name = info.param.fixtureFile;
        name = name.substr(name.find('/') + 1);
        name = name.substr(0, name.find('.'));
        return name;
    });

// An absent file is reported just like malformed JSON. The four tables loaded before enemy keep
// their rows, and grade and mission are not reached.
TEST_F(LoaderTest, MissingTableIsAParseError) {
    TempResources resources;
    resources.remove("enemy");
    EXPECT_FALSE(GameMgr::LoadData());
    EXPECT_EQ(GameMgr::GetParseErrorTitle(), "[enemy] Data Error");
    EXPECT_EQ(GameMgr::GetParseErrorDesc(), "[enemy] is Parse Error");
    EXPECT_EQ(sizes(), (ListSizes{3, 2, 2, 3, 0, 0, 0}));
}

// No rows is a valid table, unlike a missing file: the load succeeds and the later lists fill as
// usual.
TEST_F(LoaderTest, EmptyTableLoadsAndTheLoadGoesOn) {
    TempResources resources;
    resources.put("ammo", "faults/ammo_empty.txt");
    EXPECT_TRUE(GameMgr::LoadData());
    EXPECT_EQ(sizes(), (ListSizes{0, 2, 2, 3, 2, 3, 6}));
}

TEST_F(LoaderTest, RowsWithTheSameIndexAreAllKept) {
    TempResources resources;
    resources.put("ammo", "faults/ammo_duplicate_index.txt");
    ASSERT_TRUE(GameMgr::LoadData());
    ASSERT_EQ(GameMgr::GetAmmoInfo().size(), 2u);
    EXPECT_EQ(GameMgr::GetAmmoInfo().at(1)->getName(), "ammo_name_2");
    // The lookup answers with the first of them.
    EXPECT_EQ(GameMgr::GetAmmoInfo(1)->getName(), "ammo_name_1");
}

TEST_F(LoaderTest, TextEndingInsideACharacterIsAParseError) {
    // Validation of a multi-byte sequence that the end of the file cuts short once read past the text.
    for (const char* tail : {"\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xF4"}) {
        TempResources resources;
        resources.write("ammo", std::string(R"([{"idx": 1, "name": "ammo_name_)") + tail);
        EXPECT_FALSE(GameMgr::LoadData());
        EXPECT_EQ(GameMgr::GetParseErrorDesc(), "[ammo] is Parse Error");
        // The same cut text handed over directly, without a file in between, has to fail too.
        EXPECT_FALSE(GameMgr::ParseJsonText("wall", std::string(R"([{"idx": 1, "name": "wall)") + tail));
    }
}

TEST_F(LoaderTest, DeeplyNestedTablesParseWithoutExhaustingTheStack) {
    // At this depth a parser that calls itself for each bracket would overflow the stack, so the
    // parse has to be iterative.
    const std::string open(200000, '['), close(200000, ']');
    // Well-formed, the nesting parses: a table that reads no columns takes it as a row member.
    EXPECT_TRUE(GameMgr::ParseJsonText("extra", R"([{"deep": )" + open + close + "}]"));
    // As rows it is no array of objects, and unclosed it is no JSON: both are parse errors.
    for (const std::string& text : {open + close, open}) {
        EXPECT_FALSE(GameMgr::ParseJsonText("ammo", text));
        EXPECT_EQ(GameMgr::GetParseErrorDesc(), "[ammo] is Parse Error");
    }
}

// The name only selects which columns are read. The file itself must still exist and parse, and
// the title is set as for a known table.
TEST_F(LoaderTest, UnknownTableNameReadsNoRows) {
    TempResources resources;
    resources.put("extra", "base/data/ammo.txt");
    EXPECT_TRUE(GameMgr::ParseJsonData("extra"));
    EXPECT_EQ(GameMgr::GetParseErrorTitle(), "[extra] Data Error");
}

TEST_F(LoaderTest, CipherTextTableIsDecryptedThroughTheHost) {
    // Decryption goes through the installed host, so this has to come before the first load of a
    // cipher-text table.
    platform::DesktopHost::install();
    TempResources resources;
    // A table encrypted at run time with the build's cipher.
    const std::string plainWall = readText(fixture("base/data/wall.txt"));
    const std::string cipherWall = KvEncrypt::AesEncrypt(plainWall.c_str());
    ASSERT_FALSE(cipherWall.empty());
    // A plain table starts with '[', so this proves the text really was encrypted; otherwise the
    // load below would pass without decrypting anything.
    ASSERT_NE(cipherWall[0], '[');
    resources.write("wall", cipherWall);
    // And the committed cipher-text fixture, made by tablecipher with the default key.
    const bool defaultKey = std::string(config::kCipherKey) == "qmvtrkzalwpdnhsxebcyjfogiuqrtmva";
    // Text encrypted under another key could not be read, so such a build keeps the plain ammo
    // table. Both hold the same rows, and the expectations below apply either way.
    if (defaultKey) resources.put("ammo", "cipher/ammo.txt");
    ASSERT_TRUE(GameMgr::LoadData()) << GameMgr::GetParseErrorDesc();
    EXPECT_EQ(sizes(), (ListSizes{3, 2, 2, 3, 2, 3, 6}));
    EXPECT_EQ(GameMgr::GetWallInfo(2)->getDataPrice(), 400.0f);
    EXPECT_EQ(GameMgr::GetAmmoInfo(3)->getSplashAngle(), 40.0f);

    // Damaged cipher text decrypts to nothing and fails like broken JSON.
    std::string damaged = cipherWall;
    // Swaps one character in the middle for a different one: an 'A' becomes 'B' and anything else
    // becomes 'A', so the text is certain to change.
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    resources.write("wall", damaged);
    // Ammo is still cipher text or plain and loads before wall, so the failure is reported for
    // wall.
    EXPECT_FALSE(GameMgr::LoadData());
    EXPECT_EQ(GameMgr::GetParseErrorDesc(), "[wall] is Parse Error");
}

// FindData on its own: every output kind, its accepted values and its messages.
class FindDataTest : public LoaderTest {
protected:
    void SetUp() override {
        // The base set-up installs the profile and resource root the other loader tests rely on,
        // so it has to be called explicitly here.
        LoaderTest::SetUp();
        // The values sit around the type limits: 5.0 is whole but written as a fraction,
        // 3000000000 exceeds a 32-bit int but fits 64 bits, and 1e39 exceeds the float range but
        // fits a double.
        document.Parse(R"({"i": 7, "neg": -2147483648, "frac": 5.0, "big": 3000000000, "huge": 1e39,
                           "s": "text", "t": true, "n": null, "f": 0.5, "i64": 9000000000000000000})");
        // A fatal failure in SetUp keeps the test body from running, so no test reads a
        // half-parsed document.
        ASSERT_FALSE(document.HasParseError());
    }
    rapidjson::Document document;
};

TEST_F(FindDataTest, AcceptsEachKindItsValues) {
    int i = 0;
    EXPECT_TRUE(GameMgr::FindData(document, "i", i, true));
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(GameMgr::FindData(document, "neg", i, true));
    // Written as a subtraction because 2147483648 does not fit an int and the minus sign is
    // applied only after the literal is read.
    EXPECT_EQ(i, -2147483647 - 1);
    float f = 0;
    EXPECT_TRUE(GameMgr::FindData(document, "i", f, true));
    EXPECT_EQ(f, 7.0f);
    EXPECT_TRUE(GameMgr::FindData(document, "frac", f, true));
    EXPECT_EQ(f, 5.0f);
    double d = 0;
    EXPECT_TRUE(GameMgr::FindData(document, "huge", d, true));
    EXPECT_EQ(d, 1e39);
    std::string s;
    EXPECT_TRUE(GameMgr::FindData(document, "s", s, true));
    EXPECT_EQ(s, "text");
    bool b = false;
    EXPECT_TRUE(GameMgr::FindData(document, "t", b, true));
    EXPECT_TRUE(b);
    std::int64_t l = 0;
    EXPECT_TRUE(GameMgr::FindData(document, "i64", l, true));
    EXPECT_EQ(l, 9000000000000000000LL);
    EXPECT_TRUE(GameMgr::FindData(document, "big", l, true));
    EXPECT_EQ(l, 3000000000LL);
}

TEST_F(FindDataTest, NullReadsAsZeroWhenAllowed) {
    // The outputs start away from zero, so the checks below prove that a null was written as zero
    // and not merely skipped.
    int i = 5;
    float f = 5;
    double d = 5;
    bool b = true;
    std::string s = "x";
    std::int64_t l = 5;
    EXPECT_TRUE(GameMgr::FindData(document, "n", i, false));
    EXPECT_TRUE(GameMgr::FindData(document, "n", f, false));
    EXPECT_TRUE(GameMgr::FindData(document, "n", d, false));
    EXPECT_TRUE(GameMgr::FindData(document, "n", b, false));
    EXPECT_TRUE(GameMgr::FindData(document, "n", s, false));
    EXPECT_TRUE(GameMgr::FindData(document, "n", l, false));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(d, 0.0);
    EXPECT_FALSE(b);
    EXPECT_EQ(s, "");
    EXPECT_EQ(l, 0);
    // A missing member fails even when null is allowed.
    EXPECT_FALSE(GameMgr::FindData(document, "absent", i, false));
    EXPECT_EQ(GameMgr::GetParseErrorDesc(), "[absent] is Not Found");
}

TEST_F(FindDataTest, MismatchMessagesCarryTheRowCounter) {
    // An empty table leaves the row counter at 0.
    TempResources resources;
    resources.put("ammo", "faults/ammo_empty.txt");
    ASSERT_TRUE(GameMgr::ParseJsonData("ammo"));
    int i = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    std::string s;
    std::int64_t l = 0;
    struct Case {
        std::function<bool()> read;
        const char* message;
    };
    // Kinds are matched by how the number is written as well as by its value: 5.0 is refused as an
    // int although it is whole. An integer beyond the int range, such as 3000000000, is refused
    // for float and double outputs too, while 7 is accepted as a float.
    const std::vector<Case> cases = {
        {[&] { return GameMgr::FindData(document, "frac", i, true); }, "[0][frac] is Not Int"},
        {[&] { return GameMgr::FindData(document, "big", i, true); }, "[0][big] is Not Int"},
        {[&] { return GameMgr::FindData(document, "i", s, true); }, "[0][i] is Not String"},
        {[&] { return GameMgr::FindData(document, "huge", f, true); }, "[0][huge] is Not Float"},
        {[&] { return GameMgr::FindData(document, "big", f, true); }, "[0][big] is Not Float"},
        {[&] { return GameMgr::FindData(document, "s", d, true); }, "[0][s] is Not Double"},
        {[&] { return GameMgr::FindData(document, "big", d, true); }, "[0][big] is Not Double"},
        {[&] { return GameMgr::FindData(document, "i", b, true); }, "[0][i] is Not Bool"},
        {[&] { return GameMgr::FindData(document, "f", l, true); }, "[0][f] is Not Int64"},
        {[&] { return GameMgr::FindData(document, "n", l, true); }, "[0][n] is Null"},
        {[&] { return GameMgr::FindData(document, "n", s, true); }, "[0][n] is Null"},
    };
    // The description holds only the latest message, so each read runs right before its own check;
    // that is why the cases store functions instead of results.
    for (const Case& c : cases) {
        EXPECT_FALSE(c.read()) << c.message;
        EXPECT_EQ(GameMgr::GetParseErrorDesc(), c.message);
    }
    // The title belongs to the table load, not to FindData.
    EXPECT_EQ(GameMgr::GetParseErrorTitle(), "[ammo] Data Error");
}

}  // namespace
}  // namespace catalogue_test
