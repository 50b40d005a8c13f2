// The device's language: from the system locale unless overridden (the command line does so).
#pragma once

namespace eng {

enum class LanguageType {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    RUSSIAN = 6,
    JAPANESE = 7,
    KOREAN = 8,
    OTHER = 9,
};

class DeviceLanguage {
public:
    static LanguageType get();
    // The system locale's language, read afresh (get() reads it once); the "C" locale and a system
    // without one count as English.
    static LanguageType getSystemLanguage();
    static void setOverride(LanguageType language);
    static void clearOverride();
    // Maps an ISO 639 code such as "ko" or "en_US" to the enumeration; unknown codes are OTHER.
    static LanguageType fromCode(const char* code);
};

}  // namespace eng
