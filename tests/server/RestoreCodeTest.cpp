// Restore codes as drawn and as typed.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "server/RestoreCode.h"

namespace {

using gameserver::kRestoreCodeAlphabet;

TEST(RestoreCodeTest, DrawnCodesUseEveryCharacterOfTheAlphabetAlike) {
    std::map<char, int> seen;
    constexpr int kCodes = 40000;
    for (int i = 0; i < kCodes; ++i) {
        const std::optional<std::string> code = gameserver::newRestoreCode();
        ASSERT_TRUE(code);
        ASSERT_EQ(code->size(), gameserver::kRestoreCodeLength);
        for (const char c : *code)
            ++seen[c];
    }
    ASSERT_EQ(seen.size(), kRestoreCodeAlphabet.size());
    // About 10,323 each, give or take 100; a byte taken modulo 31 without rejecting the top of its
    // range would favour the first 8 characters by 9 %.
    const double expected = kCodes * 8.0 / static_cast<double>(kRestoreCodeAlphabet.size());
    for (const char c : kRestoreCodeAlphabet) {
        EXPECT_GT(seen[c], expected * 0.95) << c;
        EXPECT_LT(seen[c], expected * 1.05) << c;
    }
}

TEST(RestoreCodeTest, TypedCodesIgnoreCaseSpacesAndHyphensAndNothingElse) {
    const struct {
        const char* typed;
        const char* code;  // nullptr: not a code
    } cases[] = {
        {"ABCD-EFGH", "ABCDEFGH"},       {"abcd efgh", "ABCDEFGH"}, {" 2345-6789 ", "23456789"},
        {"A-B-C-D-E-F-G-H", "ABCDEFGH"}, {"ABCDEFG", nullptr},      {"ABCDEFGHJ", nullptr},
        {"ABCDEFGO", nullptr},           {"ABCDEFG1", nullptr},     {"ABCDEFGl", nullptr},
        {"ABCD_EFGH", nullptr},          {"ABCD\nEFGH", nullptr},   {"", nullptr},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.typed);
        const std::optional<std::string> code = gameserver::normalizeRestoreCode(entry.typed);
        if (entry.code == nullptr) {
            EXPECT_FALSE(code) << *code;
        } else {
            EXPECT_EQ(code, std::optional<std::string>(entry.code));
        }
    }
}

}  // namespace
