// The restore codes as players type them and the wire formats of the restore requests.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "battle/RestoreCode.h"
#include "battle/ServerLink.h"
#include "engine/services/HttpResponse.h"

// Checks the text side of a restore without any network: what a player types becomes a code or
// nothing, and ServerLink turns ids, keys and answers into and out of their wire form. The parsers
// return an empty optional for input they refuse, so each table pairs an input with a value or
// nullopt.
TEST(RestoreCodeText, TypedTextKeepsOnlyTheAlphabetUpperCasedAndACodeIsEightOfIt) {
    EXPECT_EQ(RestoreCode::Filter("ab-cd efgh"), "ABCDEFGH");
    EXPECT_EQ(RestoreCode::Filter("0O1IL!é"), "") << "look-alikes and anything else are dropped";
    const struct {
        const char* text;
        std::optional<std::string> code;
    } cases[] = {
        {"ABCD-EFGH", "ABCDEFGH"},   {"abcd efgh", "ABCDEFGH"},   {" 2345-6789 ", "23456789"},
        {"ABCD-EFG", std::nullopt},  {"ABCDEFGHJ", std::nullopt}, {"ABCD-EFG0", std::nullopt},
        {"ABCD_EFGH", std::nullopt}, {"", std::nullopt},          {"ABCD%2FEFGH", std::nullopt},
    };
    // Normalise is stricter than Filter with a length check: ABCD_EFGH holds eight good letters
    // and is still refused, while spaces and hyphens are passed over.
    for (const auto& c : cases)
        EXPECT_EQ(RestoreCode::Normalise(c.text), c.code) << c.text;
    EXPECT_EQ(RestoreCode::Display("ABCDEFGH"), "ABCD-EFGH");
}

TEST(RestoreWire, TheCodeRequestCarriesTheIdAndTheKeyWhenThereIsOne) {
    EXPECT_EQ(ServerLink::restoreCodeBody("-12", ""), "userId=-12");
    // The key is percent-encoded, so its & cannot start a new field.
    EXPECT_EQ(ServerLink::restoreCodeBody("-12", "k&1"), "userId=-12&userKey=k%261");
}

TEST(RestoreWire, OnlyAStatus200OfEightCodeCharactersIsACode) {
    const struct {
        long status;
        const char* body;
        std::optional<std::string> code;
    } cases[] = {
        {200, "ABCDEFGH", "ABCDEFGH"},   {200, "ABCDEFGH\n", std::nullopt},
        {200, "ABCD-EFG", std::nullopt}, {200, "<html>x</html>", std::nullopt},
        {429, "ABCDEFGH", std::nullopt}, {0, "", std::nullopt},
    };
    // The body alone is not enough: ABCDEFGH with status 429 gives no code, and with status 200 a
    // single trailing newline spoils it.
    for (const auto& c : cases) {
        eng::HttpResponse response;
        response.setSucceed(c.status == 200);
        response.setResponseCode(c.status);
        response.setResponseData(c.body);
        EXPECT_EQ(ServerLink::parseRestoreCode(response), c.code) << c.status << " " << c.body;
    }
}

TEST(RestoreWire, TheFetchedFormGivesBothDocumentsDecodedAndRefusesWhatIsNotABackup) {
    const auto both = ServerLink::parseRestoreAnswer("userData1=a%2bb%3d&userData2=c%26d");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->progress, "a+b=");
    EXPECT_EQ(both->goods, "c&d");
    const auto older = ServerLink::parseRestoreAnswer("userData1=abc");
    ASSERT_TRUE(older);
    EXPECT_EQ(older->goods, "") << "a backup from before the goods upload";
    // The progress document must be there, filled and given once; the goods document alone is not
    // a backup.
    for (const char* refused : {"", "userData2=abc", "userData1=", "userData1=a&userData1=b", "<html>"})
        EXPECT_FALSE(ServerLink::parseRestoreAnswer(refused)) << refused;
}
