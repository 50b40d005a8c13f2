#include "engine/services/DeviceLanguage.h"

#include <SDL.h>

#include <cstring>
#include <optional>

namespace eng {

namespace {

std::optional<LanguageType>& overrideLanguage() {
    static std::optional<LanguageType> language;
    return language;
}

LanguageType systemLanguage() {
    LanguageType result = LanguageType::ENGLISH;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language) result = DeviceLanguage::fromCode(locales[0].language);
        SDL_free(locales);
    }
    return result;
}

}  // namespace

LanguageType DeviceLanguage::get() {
    if (overrideLanguage()) return *overrideLanguage();
    static const LanguageType detected = systemLanguage();
    return detected;
}

void DeviceLanguage::setOverride(LanguageType language) {
    overrideLanguage() = language;
}

void DeviceLanguage::clearOverride() {
    overrideLanguage().reset();
}

LanguageType DeviceLanguage::fromCode(const char* code) {
    struct Entry {
        const char* prefix;
        LanguageType language;
    };
    static constexpr Entry kEntries[] = {
        {"en", LanguageType::ENGLISH}, {"zh", LanguageType::CHINESE},  {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN}, {"de", LanguageType::GERMAN},   {"es", LanguageType::SPANISH},
        {"ru", LanguageType::RUSSIAN}, {"ja", LanguageType::JAPANESE}, {"ko", LanguageType::KOREAN},
    };
    if (!code || std::strlen(code) < 2) return LanguageType::OTHER;
    for (const Entry& entry : kEntries) {
        if (std::strncmp(code, entry.prefix, 2) == 0 &&
            (code[2] == '\0' || code[2] == '_' || code[2] == '-' || code[2] == '.')) {
            return entry.language;
        }
    }
    return LanguageType::OTHER;
}

}  // namespace eng
