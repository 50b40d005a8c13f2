#include "engine/services/DeviceLanguage.h"

#include <gtest/gtest.h>

namespace {

using eng::DeviceLanguage;
using eng::LanguageType;

TEST(DeviceLanguageTest, CodesMapToTheEnumeration) {
    struct Case {
        const char* code;
        LanguageType language;
    };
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
    EXPECT_EQ(static_cast<int>(LanguageType::KOREAN), 8);
    EXPECT_EQ(static_cast<int>(LanguageType::ENGLISH), 0);
}

TEST(DeviceLanguageTest, OverrideWinsUntilCleared) {
    const LanguageType system = DeviceLanguage::get();
    DeviceLanguage::setOverride(LanguageType::KOREAN);
    EXPECT_EQ(DeviceLanguage::get(), LanguageType::KOREAN);
    DeviceLanguage::setOverride(LanguageType::ENGLISH);
    EXPECT_EQ(DeviceLanguage::get(), LanguageType::ENGLISH);
    DeviceLanguage::clearOverride();
    EXPECT_EQ(DeviceLanguage::get(), system);
}

}  // namespace
