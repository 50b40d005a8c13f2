/*
 * Checks how the string table is read, which text of a row a device language gets, and how
 * placeholders are filled. Language keeps one shared table and language, so what one load leaves
 * behind is still there for the next. Several tests rely on this: they load a good table first and
 * then show that a bad or new one replaces it. LoadData reads from the resource folder, while
 * ParseText takes the text directly and keeps the language of the last load. The formatting test
 * uses no table at all.
 */
#include <string>

#include "CatalogueTestSupport.h"
#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"

namespace catalogue_test {
namespace {

class LanguageTest : public CatalogueTest {
protected:
    // The folder and the language are set before LoadData, which works with both.
    void load(const char* fixtureRoot, eng::LanguageType language) {
        eng::FileUtils::getInstance()->setResourceRoot(fixture(fixtureRoot).string());
        eng::DeviceLanguage::setOverride(language);
        Language::LoadData();
    }
};

TEST_F(LanguageTest, DeviceLanguagePicksTheText) {
    struct Case {
        const char* key;
        const char* korean;
        const char* english;
    };
    for (const Case& c : {Case{"hello", "안녕하세요", "Hello"},
                          // Missing or null texts are empty, not missing keys.
                          Case{"only_ko", "한국어만 있음", ""}, Case{"null_en", "영어는 비어 있음", ""},
                          // A later row with the same key replaces the earlier one.
                          Case{"twice", "둘째", "second"},
                          // Keys match exactly.
                          Case{"Hello", "대문자", "Capital"}, Case{"HELLO", "NONE_TEXT", "NONE_TEXT"},
                          Case{"absent", "NONE_TEXT", "NONE_TEXT"}}) {
        load("strings", eng::LanguageType::KOREAN);
        EXPECT_EQ(Language::Lang(c.key), c.korean) << c.key;
        EXPECT_EQ(Language::GetLanguage(), 8);
        // Japanese and the other languages get the English text, yet GetLanguage still reports the
        // device's own language.
        for (eng::LanguageType other :
             {eng::LanguageType::ENGLISH, eng::LanguageType::JAPANESE, eng::LanguageType::OTHER}) {
            load("strings", other);
            EXPECT_EQ(Language::Lang(c.key), c.english) << c.key;
            EXPECT_EQ(Language::GetLanguage(), static_cast<int>(other));
        }
    }
}

TEST_F(LanguageTest, RowsWithoutATextKeyArePassedOver) {
    load("strings", eng::LanguageType::ENGLISH);
    EXPECT_TRUE(Language::HasKey("hello"));
    // Looks for traces such rows could leave: "5" if a number were taken as a key, and the empty
    // key if a missing one were.
    EXPECT_FALSE(Language::HasKey("5"));
    EXPECT_FALSE(Language::HasKey(""));
}

TEST_F(LanguageTest, BrokenOrMissingFileLeavesTheTableEmpty) {
    load("strings", eng::LanguageType::ENGLISH);
    ASSERT_EQ(Language::Lang("hello"), "Hello");
    load("strings_broken", eng::LanguageType::ENGLISH);
    EXPECT_EQ(Language::Lang("hello"), "NONE_TEXT");
    // Filled again, so that the missing folder has a table to clear.
    load("strings", eng::LanguageType::ENGLISH);
    load("no_such_folder", eng::LanguageType::ENGLISH);
    EXPECT_EQ(Language::Lang("hello"), "NONE_TEXT");
    // A null key answers like an unknown one.
    EXPECT_EQ(Language::Lang(static_cast<const char*>(nullptr)), "NONE_TEXT");
}

TEST_F(LanguageTest, TextEndingInsideACharacterLeavesTheTableEmpty) {
    // Validation of a multi-byte sequence that the end of the file cuts short once read past the text.
    for (const char* tail : {"\xEC", "\xEC\x95", "\xF0\x9F\x98"}) {
        load("strings", eng::LanguageType::ENGLISH);
        TempResources resources;
        resources.write("string", std::string(R"([{"key": "hello", "en": "Hello", "ko": "안녕)") + tail);
        // Called directly because load would point the resource root back at a fixture folder.
        Language::LoadData();
        EXPECT_FALSE(Language::HasKey("hello")) << tail;
    }
}

TEST_F(LanguageTest, DeeplyNestedTextParsesWithoutExhaustingTheStack) {
    load("strings", eng::LanguageType::ENGLISH);
    // The brackets balance, so this is valid JSON in a member the table does not use. A parser
    // that called itself for each bracket would need 200000 nested calls.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    Language::ParseText(R"([{"key": "deep", "en": "found", "extra": )" + deep + "}]");
    EXPECT_EQ(Language::Lang("deep"), "found");
    // These brackets are never closed, so the text is malformed and the table from the step before
    // must be gone.
    Language::ParseText(std::string(200000, '['));
    EXPECT_FALSE(Language::HasKey("deep"));
}

TEST_F(LanguageTest, ParsedTextReplacesTheTableAndKeepsTheLanguage) {
    load("strings", eng::LanguageType::KOREAN);
    Language::ParseText(R"([{"key": "fresh", "ko": "새것", "en": "new"}])");
    // The Korean text is picked because the earlier load set that language, not because ParseText
    // asked for it.
    EXPECT_EQ(Language::Lang("fresh"), "새것");
    EXPECT_FALSE(Language::HasKey("hello"));
    EXPECT_EQ(Language::GetLanguage(), 8);
}

TEST_F(LanguageTest, ACountOfOneTakesTheFormForOneWhereThereIsOne) {
    load("strings", eng::LanguageType::ENGLISH);
    Language::ParseText(R"([{"key": "draw", "en": "%d weapons"}, {"key": "draw_one", "en": "%d weapon"},
                            {"key": "gold", "en": "%s gold"}])");
    struct Case {
        const char* key;
        double count;
        const char* text;
    };
    // Exactly 1 looks for the key with "_one" added. "gold" has no such row and keeps its plain
    // text, and 1.5 counts as many. The placeholder is still in the result, since this call picks
    // a text and does not fill it.
    for (const Case& c :
         {Case{"draw", 1, "%d weapon"}, Case{"draw", 0, "%d weapons"}, Case{"draw", 2, "%d weapons"},
          Case{"draw", 1.5, "%d weapons"}, Case{"gold", 1, "%s gold"}, Case{"absent", 1, "NONE_TEXT"}}) {
        EXPECT_EQ(Language::LangForCount(c.key, c.count), c.text) << c.key << " " << c.count;
    }
}

TEST_F(LanguageTest, FormatsFillOnlyWhatTheyAreGiven) {
    struct Case {
        std::string out;
        const char* expected;
    };
    // 2.25 is exact in binary, so rounding it to one decimal is a tie, which goes to the even
    // digit: 2.2, padded with zeros to five places. In the row with many flags, # is dropped for
    // %d, and 0 for %s, which pads with spaces.
    for (const Case& c : {
             Case{TextFormat::Format("%s %d개", "코인", 45), "코인 45개"},
             Case{TextFormat::Format("Draw %d weapon(s) for %s x%d?", 10, "Coins", 45),
                  "Draw 10 weapon(s) for Coins x45?"},
             Case{TextFormat::Format("%.0f%% / %05.1f", 35.4, 2.25), "35% / 002.2"},
             Case{TextFormat::Format("[%d][%s] is Null", 3, std::string("range")), "[3][range] is Null"},
             // Mismatched kinds are converted rather than misread.
             Case{TextFormat::Format("%d and %s", std::string("text"), 7), "text and 7"},
             Case{TextFormat::Format("%s", 2.5), "2.5"},
             Case{TextFormat::Format("%d", 2.9), "2"},
             // Placeholders without arguments, and ones we never fill, stay as written.
             Case{TextFormat::Format("%s and %s", "one"), "one and %s"},
             Case{TextFormat::Format("%n%p%c", 1, 2, 3), "%n%p%c"},
             Case{TextFormat::Format("100%", 1), "100%"},
             Case{TextFormat::Format("%lld %ld", 1, 2), "1 2"},
             // Widths and flags apply; flags a conversion does not define are dropped.
             Case{TextFormat::Format("[%-4s][%3d][%#x][%#d][%05s]", "ab", 7, 255, 5, "x"),
                  "[ab  ][  7][0xff][5][    x]"},
             // Fields too wide for any text are shown as written instead of gigabytes of padding; the
             // argument is still theirs.
             Case{TextFormat::Format("[%1111111114s][%d]", "ab", 7), "[%1111111114s][7]"},
             Case{TextFormat::Format("%.2000000000f|%99999999999999999999d|%3d", 1.5, 2, 3),
                  "%.2000000000f|%99999999999999999999d|  3"},
         }) {
        EXPECT_EQ(c.out, c.expected);
    }
    // A width of 1000 is still carried out in full, unlike the huge ones above.
    EXPECT_EQ(TextFormat::Format("%1000d", 5).size(), 1000u);
    // A NUL in a text is neither a flag nor a conversion.
    EXPECT_EQ(TextFormat::Format(std::string("%\0d|%d", 6), 4, 5), std::string("%\0d|4", 5));
}

}  // namespace
}  // namespace catalogue_test
