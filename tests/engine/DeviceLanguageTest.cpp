/*
 * Checks how DeviceLanguage turns a language code into a LanguageType, from a string, from the
 * process's locale variables or from an override that takes precedence until cleared. The locale
 * test changes the real environment, so LocaleScope saves and restores it around each case.
 */
#include "engine/services/DeviceLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using eng::DeviceLanguage;
using eng::LanguageType;

TEST(DeviceLanguageTest, CodesMapToTheEnumeration) {
    struct Case {
        const char* code;
        LanguageType language;
    };
    // The code must match as a whole up to a separator: "ko_KR" and "ko-KR" give Korean, while
    // "kok" merely begins with "ko" and gives OTHER. Empty and null are accepted too.
    const Case cases[] = {
        {"ko", LanguageType::KOREAN},
        {"ko_KR", LanguageType::KOREAN},
        {"ko-KR", LanguageType::KOREAN},
        {"en", LanguageType::ENGLISH},
        {"en_US.UTF-8", LanguageType::ENGLISH},
        {"ja", LanguageType::JAPANESE},
        {"kok", LanguageType::OTHER},
        {"x", LanguageType::OTHER},
        {"", LanguageType::OTHER},
        {nullptr, LanguageType::OTHER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceLanguage::fromCode(c.code), c.language) << (c.code ? c.code : "null");
    // Pins the numbers themselves, so reordering the enumeration fails here.
    EXPECT_EQ(static_cast<int>(LanguageType::KOREAN), 8);
    EXPECT_EQ(static_cast<int>(LanguageType::ENGLISH), 0);
}

TEST(DeviceLanguageTest, OverrideWinsUntilCleared) {
    // Read first because the system language depends on the machine running the test.
    const LanguageType system = DeviceLanguage::get();
    DeviceLanguage::setOverride(LanguageType::KOREAN);
    EXPECT_EQ(DeviceLanguage::get(), LanguageType::KOREAN);
    DeviceLanguage::setOverride(LanguageType::ENGLISH);
    EXPECT_EQ(DeviceLanguage::get(), LanguageType::ENGLISH);
    DeviceLanguage::clearOverride();
    EXPECT_EQ(DeviceLanguage::get(), system);
}

// Sets the locale variables for one scope and puts the old values back after it.
class LocaleScope {
public:
    // All four variables are cleared, since the others can outrank LANG. A null lang leaves the
    // process with no locale at all.
    explicit LocaleScope(const char* lang) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // Keeps a variable that was unset apart from one set to an empty string, so each is
            // restored as it was.
            saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        if (lang) ::setenv("LANG", lang, 1);
    }
    ~LocaleScope() {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                ::setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(kNames[i]);
            }
        }
    }

private:
    // saved_ holds the old values in this same order; the destructor pairs them by index.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

TEST(DeviceLanguageTest, SystemLanguageComesFromTheLocale) {
    struct Case {
        const char* lang;
        LanguageType language;
    };
    // "C.UTF-8" and a missing locale name no language and fall back to English, unlike fromCode,
    // which gives OTHER for null.
    const Case cases[] = {
        {"ko_KR.UTF-8", LanguageType::KOREAN}, {"en_GB.UTF-8", LanguageType::ENGLISH},
        {"de_DE", LanguageType::GERMAN},       {"C.UTF-8", LanguageType::ENGLISH},
        {nullptr, LanguageType::ENGLISH},
    };
    for (const Case& c : cases) {
        LocaleScope scope(c.lang);
        EXPECT_EQ(DeviceLanguage::getSystemLanguage(), c.language) << (c.lang ? c.lang : "no locale");
    }
}

}  // namespace
