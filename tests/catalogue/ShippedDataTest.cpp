// Checks of the data the game ships with: the tables load, their string keys resolve in both
// languages, every key the code asks for exists, and the formats take the arguments the code gives.
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "engine/text/TextLayout.h"
#include "ui/KvUtil.h"

namespace catalogue_test {
namespace {

class ShippedDataTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        ASSERT_TRUE(GameMgr::LoadData())
            << GameMgr::GetParseErrorTitle() << ": " << GameMgr::GetParseErrorDesc();
    }

    // The texts of keys in both languages (Korean first), each language loaded once.
    static std::map<std::string, std::pair<std::string, std::string>> texts(
        const std::set<std::string>& keys) {
        std::map<std::string, std::pair<std::string, std::string>> out;
        eng::DeviceLanguage::setOverride(eng::LanguageType::KOREAN);
        Language::LoadData();
        for (const std::string& key : keys)
            out[key].first = Language::Lang(key);
        eng::DeviceLanguage::setOverride(eng::LanguageType::ENGLISH);
        Language::LoadData();
        for (const std::string& key : keys)
            out[key].second = Language::Lang(key);
        return out;
    }
};

// The printf conversions of a text, in order ("%s %d" gives "sd"); "%%" is not one.
std::string conversions(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        std::size_t j = i + 1;
        while (j < text.size() && std::string("-+ #0123456789.l").find(text[j]) != std::string::npos)
            ++j;
        if (j < text.size() && text[j] != '%') out += text[j];
        i = j;
    }
    return out;
}

bool hasHangul(const std::string& text) {
    // Hangul syllables U+AC00 to U+D7A3 are three bytes in UTF-8, the first 0xEA to 0xED.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xEA && c <= 0xED) return true;
    }
    return false;
}

TEST_F(ShippedDataTest, TablesLoadWithTheirRows) {
    EXPECT_TRUE(GameMgr::IsLoad());
    EXPECT_EQ(GameMgr::GetAmmoInfo().size(), 10u);
    EXPECT_EQ(GameMgr::GetWallInfo().size(), 2u);
    EXPECT_EQ(GameMgr::GetPartInfo().size(), 10u);
    EXPECT_EQ(GameMgr::GetShopInfo().size(), 9u);
    EXPECT_EQ(GameMgr::GetEnemyInfo().size(), 20u);
    EXPECT_EQ(GameMgr::GetGradeInfo().size(), 8u);
    EXPECT_EQ(GameMgr::GetMissionInfo().size(), 173u);
    for (int kind = 1; kind <= 10; ++kind) {
        EXPECT_EQ(GameMgr::GetAmmoInfo(kind)->getIndex(), kind);
        EXPECT_EQ(GameMgr::GetPartInfo(kind)->getIndex(), kind);
        EXPECT_GE(GameMgr::GetMissionMax(static_cast<MissionType>(kind)), 7) << "mission chain " << kind;
    }
    for (int kind = 1; kind <= 20; ++kind)
        EXPECT_EQ(GameMgr::GetEnemyInfo(kind)->getIndex(), kind);
    EXPECT_EQ(GameMgr::GetWallInfo(WALL_MAX_HP)->getDataValue(), 20000.0f);
}

TEST_F(ShippedDataTest, TablesFitTheRules) {
    // Grades ascend with ascending level caps, and a grade-up takes a handful of items.
    int lastCap = 0;
    for (std::size_t i = 0; i < GameMgr::GetGradeInfo().size(); ++i) {
        InfoGradeData* g = GameMgr::GetGradeInfo().at(i);
        EXPECT_EQ(g->getGrade(), static_cast<int>(i) + 1);
        EXPECT_GT(g->getMaxLevel(), lastCap);
        lastCap = g->getMaxLevel();
        EXPECT_LE(g->getMaterialMainCount() + g->getMaterialSubCount(), 10);
        if (g->getMaterialMainCount() > 0) {
            EXPECT_EQ(g->getMaterialMainGrade(), g->getGrade());
        }
    }
    // Free offers hold the four ad slots, with at least one confirmation offer; paid offers cost goods.
    bool confirmation = false;
    for (InfoShop* offer : GameMgr::GetShopInfo()) {
        const int index = offer->getIndex();
        EXPECT_GE(offer->getRewardCount(), 1);
        EXPECT_GE(offer->getPriceCount(), 0);
        if (index <= 4) {
            EXPECT_EQ(offer->getPriceType(), 0) << index;
            confirmation = confirmation || offer->getPriceIndex() == 1;
        } else {
            EXPECT_EQ(offer->getPriceType(), 1) << index;
            EXPECT_GE(offer->getPriceIndex(), 1);
            EXPECT_LE(offer->getPriceIndex(), 3);
        }
    }
    EXPECT_TRUE(confirmation);
    // Chains grow and pay goods.
    for (int type = 1; type <= 10; ++type) {
        double last = 0;
        for (InfoMission* m : GameMgr::GetMissionInfo(static_cast<MissionType>(type))) {
            EXPECT_GT(m->getMaxCount(), last) << type;
            last = m->getMaxCount();
            EXPECT_EQ(m->getRewardType(), RESOURCES_GOODS);
            EXPECT_GE(m->getRewardCount(), 1);
        }
    }
    // Melee kinds stand at the wall; throwers stop well before it but inside the starting pistol's reach.
    const float pistolRange = GameMgr::GetAmmoInfo(AMMO_PISTOL)->getRange();
    for (int kind = 1; kind <= 20; ++kind) {
        const float range = GameMgr::GetEnemyInfo(kind)->getRange();
        if (kind <= 10) {
            EXPECT_LE(range, 30.0f) << kind;
        } else {
            EXPECT_GE(range, 200.0f) << kind;
            EXPECT_LT(range, pistolRange) << kind;
        }
    }
    // Only the shotgun and the flamethrower are sector weapons with an opening below a full turn.
    for (int kind = 1; kind <= 10; ++kind) {
        InfoAmmo* ammo = GameMgr::GetAmmoInfo(kind);
        EXPECT_GT(ammo->getDelay(), 0.0f);
        EXPECT_GE(ammo->getCount(), 1.0f);
        if (kind == AMMO_SHOTGUN || kind == AMMO_FLAMETHROWER) {
            EXPECT_GT(ammo->getSplashAngle(), 0.0f);
            EXPECT_LT(ammo->getSplashAngle(), 360.0f);
        }
    }
}

TEST_F(ShippedDataTest, EveryTableKeyResolvesInBothLanguages) {
    std::set<std::string> keys;
    for (InfoAmmo* row : GameMgr::GetAmmoInfo())
        keys.insert(row->getName());
    for (InfoPart* row : GameMgr::GetPartInfo())
        keys.insert({row->getName(), row->getDesc()});
    for (InfoWall* row : GameMgr::GetWallInfo())
        keys.insert({row->getName(), row->getDesc(), row->getDesc2()});
    for (InfoEnemy* row : GameMgr::GetEnemyInfo())
        keys.insert({row->getName(), row->getDesc()});
    for (InfoShop* row : GameMgr::GetShopInfo())
        keys.insert({row->getName(), row->getDesc()});
    for (InfoMission* row : GameMgr::GetMissionInfo())
        keys.insert({row->getName(), row->getDesc()});
    const auto all = texts(keys);
    for (const auto& [key, text] : all) {
        const auto& [korean, english] = text;
        EXPECT_NE(korean, "NONE_TEXT") << key;
        EXPECT_FALSE(korean.empty()) << key;
        EXPECT_FALSE(english.empty()) << key;
        EXPECT_NE(english, "NONE_TEXT") << key;
    }
    // Formats that receive one value: wall values, shop counts and mission targets.
    std::set<std::string> oneValue;
    for (InfoWall* row : GameMgr::GetWallInfo())
        oneValue.insert(row->getDesc2());
    for (InfoShop* row : GameMgr::GetShopInfo())
        oneValue.insert(row->getDesc());
    for (InfoMission* row : GameMgr::GetMissionInfo())
        oneValue.insert(row->getName());
    for (const std::string& key : oneValue) {
        EXPECT_EQ(conversions(all.at(key).first), "s") << key;
        EXPECT_EQ(conversions(all.at(key).second), "s") << key;
    }
}

struct StringRow {
    std::string key, korean, english;
};

// The rows of the shipped string table, in file order.
std::vector<StringRow> shippedStrings() {
    const std::string text = readText(std::filesystem::path(BRICKMOOR_RESOURCES_DIR) / "data/string.txt");
    rapidjson::Document document;
    document.Parse(text.c_str());
    std::vector<StringRow> rows;
    if (!document.IsArray()) return rows;
    for (const auto& row : document.GetArray()) {
        if (!row.IsObject() || !row.HasMember("key") || !row.HasMember("ko") || !row.HasMember("en"))
            continue;
        rows.push_back({row["key"].GetString(), row["ko"].GetString(), row["en"].GetString()});
    }
    return rows;
}

TEST_F(ShippedDataTest, StringTableIsWrittenInBothLanguages) {
    const std::vector<StringRow> rows = shippedStrings();
    ASSERT_FALSE(rows.empty());
    std::set<std::string> seen;
    for (const auto& [key, korean, english] : rows) {
        EXPECT_TRUE(seen.insert(key).second) << "key twice: " << key;
        // A language's own name stands in that language in both columns, so that a player who cannot
        // read the other one still finds it.
        if (key == "option_language_korean" || key == "option_language_english") {
            EXPECT_EQ(korean, english) << key;
            continue;
        }
        EXPECT_TRUE(hasHangul(korean)) << key << ": " << korean;
        EXPECT_FALSE(hasHangul(english)) << key << ": " << english;
        // Both languages take the same kinds of arguments (the order may differ). Part descriptions
        // are not formats: their "{prob}" and "{effect}" are replaced and a "%" follows as text.
        if (key.rfind("part_desc_", 0) == 0) continue;
        std::string a = conversions(korean), b = conversions(english);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << key;
    }
}

TEST_F(ShippedDataTest, TextsAvoidShorthandAPlayerWouldStumbleOver) {
    const struct {
        const char* what;
        std::regex pattern;
    } rules[] = {
        {"a hedged plural", std::regex(R"(\(s\))")},
        // "x%d" after an item name is a count; a written "x4" is a factor in code's words.
        {"a factor written as a multiplication", std::regex("x[0-9]")},
        {"item kinds by number", std::regex("kinds? [0-9]|[0-9]~[0-9]+번")},
    };
    for (const auto& [key, korean, english] : shippedStrings()) {
        for (const auto& rule : rules) {
            EXPECT_FALSE(std::regex_search(korean, rule.pattern))
                << key << " has " << rule.what << ": " << korean;
            EXPECT_FALSE(std::regex_search(english, rule.pattern))
                << key << " has " << rule.what << ": " << english;
        }
    }
}

TEST_F(ShippedDataTest, EveryFormForOneBelongsToAKeyWithTheSameArguments) {
    std::map<std::string, StringRow> byKey;
    for (const StringRow& row : shippedStrings())
        byKey[row.key] = row;
    int forms = 0;
    for (const auto& [key, row] : byKey) {
        const std::string suffix = "_one";
        if (key.size() <= suffix.size() ||
            key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        ++forms;
        const auto many = byKey.find(key.substr(0, key.size() - suffix.size()));
        ASSERT_NE(many, byKey.end()) << key;
        EXPECT_EQ(conversions(row.korean), conversions(many->second.korean)) << key;
        EXPECT_EQ(conversions(row.english), conversions(many->second.english)) << key;
        EXPECT_NE(row.english, many->second.english) << key << " reads the same for one and for many";
    }
    EXPECT_GT(forms, 0);
}

// The word a count is followed by in a text, past an adjective; empty when the count is not in it.
std::string nounAfter(const std::string& text, const std::string& count) {
    static const std::regex counted(R"(^ (?:(?:rare|free) )?([A-Za-z]+))");
    const std::size_t at = text.find(count);
    if (at == std::string::npos) return {};
    std::smatch match;
    const std::string rest = text.substr(at + count.size());
    return std::regex_search(rest, match, counted) ? match[1].str() : std::string();
}

TEST_F(ShippedDataTest, TextsShownWithACountReadRightForOneAndForMany) {
    eng::DeviceLanguage::setOverride(eng::LanguageType::ENGLISH);
    Language::LoadData();
    // What the player reads, as shipped: a text, the count as shown in it, and the count.
    struct Shown {
        std::string text, count;
        double value;
    };
    std::vector<Shown> shown;
    std::set<std::string> countedKeys;
    for (InfoMission* row : GameMgr::GetMissionInfo()) {
        if (row->getIndex() > MISSION_RUBY) continue;  // the others name a grade, not a count
        countedKeys.insert(row->getName());
        shown.push_back(
            {row->getStringTitle(), KvUtil::ToShortString(row->getMaxCount()), row->getMaxCount()});
    }
    auto withCount = [&shown](const std::string& key, double value) {
        const std::string count = KvUtil::ToShortString(value);
        shown.push_back({TextFormat::Format(Language::LangForCount(key, value), count), count, value});
    };
    for (InfoShop* row : GameMgr::GetShopInfo()) {
        countedKeys.insert(row->getDesc());
        withCount(row->getDesc(), row->getRewardCount());
    }
    // Were the tables to change: many of each, and one of those that have a form for one.
    for (const std::string& key : countedKeys) {
        withCount(key, 10);
        if (Language::HasKey(key + "_one")) withCount(key, 1);
    }
    for (const Shown& s : shown) {
        const std::string noun = nounAfter(s.text, s.count);
        if (noun.empty() || noun == "gold") continue;  // gold is not counted in pieces
        if (s.value == 1) {
            EXPECT_NE(noun.back(), 's') << s.text;
        } else {
            EXPECT_EQ(noun.back(), 's') << s.text;
        }
    }
}

TEST_F(ShippedDataTest, KoreanTextsWrapOnlyBetweenWords) {
    // Each character 10 wide; lines of 6, 9 and 12 characters.
    constexpr float kAdvance = 10;
    for (const auto& [key, korean, english] : shippedStrings()) {
        const std::u32string text = eng::TextLayout::decodeUtf8(korean);
        for (const int columns : {6, 9, 12}) {
            eng::TextLayout::Params params;
            params.wrapWidth = kAdvance * static_cast<float>(columns);
            params.lineHeight = 20;
            const eng::TextLayout::Result result =
                eng::TextLayout::layout(text, std::vector<float>(text.size(), kAdvance),
                                        std::vector<float>(text.size(), 0.0f), params);
            for (std::size_t i = 1; i < text.size(); ++i) {
                if (result.lineOf[i] == result.lineOf[i - 1] || text[i - 1] == U'\n') continue;
                if (eng::TextLayout::isSpace(text[i - 1])) continue;
                // A break inside a word is right only for a word wider than the line.
                std::size_t begin = i, end = i;
                while (begin > 0 && !eng::TextLayout::isSpace(text[begin - 1]) && text[begin - 1] != U'\n')
                    --begin;
                while (end < text.size() && !eng::TextLayout::isSpace(text[end]) && text[end] != U'\n')
                    ++end;
                EXPECT_GT(end - begin, static_cast<std::size_t>(columns))
                    << key << " breaks inside a word at character " << i << " of " << columns << ": "
                    << korean;
            }
        }
    }
}

TEST_F(ShippedDataTest, TheStageClearTitleSaysWhatItTakes) {
    const auto all = texts({"stage_clear_title"});
    const auto& [korean, english] = all.at("stage_clear_title");
    for (const std::string* text : {&korean, &english})
        EXPECT_NE(text->find("1000"), std::string::npos) << "the level to stay at: " << *text;
    EXPECT_NE(korean.find("2분"), std::string::npos) << korean;
    EXPECT_NE(english.find("2:00"), std::string::npos) << english;
}

TEST_F(ShippedDataTest, FormatsTakeTheArgumentsTheScreensGive) {
    struct Case {
        const char* key;
        const char* korean;
        const char* english;
    };
    // Korean word order differs for the draw confirmation: goods name, price, count.
    const std::vector<Case> cases = {
        Case{"gacha_buy_ammo", "sdd", "dsd"}, Case{"gacha_buy_part", "sdd", "dsd"},
        Case{"gacha_ammo_1", "d", "d"},       Case{"gacha_ammo_2", "d", "d"},
        Case{"gacha_part_1", "d", "d"},       Case{"gacha_part_2", "d", "d"},
        Case{"mode_grade_name6", "d", "d"},   Case{"ammo_expand_desc", "d", "d"},
        Case{"part_expand_desc", "d", "d"},   Case{"shop_price", "d", "d"},
        Case{"level_up_max_info", "s", "s"},  Case{"mode_box_info1", "s", "s"},
        Case{"mode_box_info2", "s", "s"},     Case{"ammo_abildesc_1", "s", "s"},
        Case{"ammo_abildesc_5", "s", "s"},    Case{"mode_grade_name1", "", ""},
        Case{"shop_buy_desc", "", ""},        Case{"stage_clear_next", "s", "s"},
        Case{"level_retreat_info", "s", "s"}};
    std::set<std::string> keys;
    for (const Case& c : cases)
        keys.insert(c.key);
    const auto all = texts(keys);
    for (const Case& c : cases) {
        const auto& [korean, english] = all.at(c.key);
        EXPECT_EQ(conversions(korean), c.korean) << c.key;
        EXPECT_EQ(conversions(english), c.english) << c.key;
    }
}

TEST_F(ShippedDataTest, EveryKeyTheCodeAsksForExists) {
    Language::LoadData();
    const std::filesystem::path repo =
        std::filesystem::path(BRICKMOOR_FIXTURES_DIR).parent_path().parent_path();
    // Literal keys, and keys built from a numbered pattern such as "mode_grade_name%d".
    const std::regex literal(R"re(Lang\(\s*"([A-Za-z0-9_]+)"\s*\))re");
    const std::regex numbered(R"re(Lang\(\s*TextFormat::Format\(\s*"([A-Za-z0-9_]+)%d")re");
    const std::regex titleKey("\"(part_upgrade_title[0-9]+)\"");
    int found = 0;
    for (const char* folder : {"app", "catalogue", "profile", "battle", "ui", "screens", "services"}) {
        if (!std::filesystem::exists(repo / folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(repo / folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string source = readText(entry.path());
            for (const std::regex* pattern : {&literal, &titleKey}) {
                for (std::sregex_iterator it(source.begin(), source.end(), *pattern), end; it != end; ++it) {
                    ++found;
                    EXPECT_TRUE(Language::HasKey((*it)[1])) << (*it)[1] << " in " << entry.path();
                }
            }
            for (std::sregex_iterator it(source.begin(), source.end(), numbered), end; it != end; ++it) {
                ++found;
                EXPECT_TRUE(Language::HasKey(std::string((*it)[1]) + "1"))
                    << (*it)[1] << "%d in " << entry.path();
            }
        }
    }
    EXPECT_GT(found, 10);
}

}  // namespace
}  // namespace catalogue_test
