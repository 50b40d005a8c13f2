/*
 * Works out which language the device uses: an override wins, else the system locale mapped by
 * fromCode() from its language code. The override is held in a function-local static that get()
 * consults on each call, so setOverride() and clearOverride() take effect at once.
 */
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

}  // namespace

LanguageType DeviceLanguage::get() {
    if (overrideLanguage()) return *overrideLanguage();
    // Initialised by the first call that finds no override; clearing an override later returns to
    // this value, not to a new detection.
    static const LanguageType detected = getSystemLanguage();
    return detected;
}

LanguageType DeviceLanguage::getSystemLanguage() {
    LanguageType result = LanguageType::ENGLISH;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // SDL ends the list with an entry whose language is null, so the first entry can be read
        // even when it is the terminator.
        const char* code = locales[0].language;
        if (code && std::strcmp(code, "C") != 0 && std::strcmp(code, "POSIX") != 0) result = fromCode(code);
        SDL_free(locales);
    }
    return result;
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
        // The two letters must be the whole language part: "en_US" and "zh-Hans" match, while
        // "eng" goes on to OTHER.
        if (std::strncmp(code, entry.prefix, 2) == 0 &&
            (code[2] == '\0' || code[2] == '_' || code[2] == '-' || code[2] == '.')) {
            return entry.language;
        }
    }
    return LanguageType::OTHER;
}

}  // namespace eng
