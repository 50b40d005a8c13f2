// Form and query decoding on its own: what is a field, what is a repeat, what is undecodable.
#include <gtest/gtest.h>

#include <variant>

#include "server/BackupRequests.h"
#include "server/FormDecoding.h"

namespace servertest {
namespace {

// Decoding is all or nothing: one broken escape, in a name or in a value, and no fields come back.
// Empty pieces between '&' are dropped, a missing '=' gives an empty value, and only the first '='
// divides. A bare '+' becomes a space while %2B stays a plus.
TEST(FormDecodingTest, FieldsAreSplitAndDecodedStrictly) {
    struct Case {
        const char* text;
        bool decodes;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    const std::vector<Case> cases = {
        {"", true, {}},
        {"a=1&b=2", true, {{"a", "1"}, {"b", "2"}}},
        {"a=1&&b=2&", true, {{"a", "1"}, {"b", "2"}}},
        {"a&b=", true, {{"a", ""}, {"b", ""}}},
        {"a=x=y", true, {{"a", "x=y"}}},
        {"a=%2B+%3d%26", true, {{"a", "+ =&"}}},
        {"a=%00%ff", true, {{"a", std::string("\0\xff", 2)}}},
        {"a=%", false, {}},
        {"a=%4", false, {}},
        {"a=%g0", false, {}},
        {"%=1", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto fields = gameserver::decodeForm(c.text, error);
        ASSERT_EQ(fields.has_value(), c.decodes) << error;
        // A case that must fail ends here, as there are no fields to compare.
        if (!fields) continue;
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& field : *fields)
            got.emplace_back(field.name, field.value);
        EXPECT_EQ(got, c.fields);
    }
}

TEST(FormDecodingTest, UserIdsAreTheGamesDecimalDeviceIds) {
    // An optional minus and then digits, at most 20 characters with the sign. Length decides, not
    // value: the 20-digit id is beyond a signed 64-bit integer.
    for (const char* good : {"0", "7", "-7", "12345678901234567890", "-1234567890123456789"}) {
        EXPECT_TRUE(gameserver::isValidUserId(good)) << good;
    }
    for (const char* bad :
         {"", "-", "+7", "7a", " 7", "123456789012345678901", "-12345678901234567890", "1.5"}) {
        EXPECT_FALSE(gameserver::isValidUserId(bad)) << bad;
    }
}

TEST(FormDecodingTest, UploadFieldsAreTakenExactlyAndUnknownFieldsIgnored) {
    // The fields come in another order than the game sends them. Decoding the data twice would
    // turn its plus into a space.
    const auto parsed = gameserver::parseBackupUpload("extra=1&userData1=a%2Bb%3D%2F&userId=-12");
    ASSERT_TRUE(std::holds_alternative<gameserver::BackupUpload>(parsed));
    EXPECT_EQ(std::get<gameserver::BackupUpload>(parsed).userId, "-12");
    EXPECT_EQ(std::get<gameserver::BackupUpload>(parsed).data, "a+b=/");
}

}  // namespace
}  // namespace servertest
