/*
 * Cleans, checks and formats restore codes. Filter silently drops foreign characters, while
 * Normalise refuses the whole text because of one, apart from spaces and hyphens.
 */
#include "battle/RestoreCode.h"

#include <cctype>
#include <cstring>

namespace {

char upper(char c) {
    // toupper is undefined for negative values other than EOF, which a plain char may hold; hence
    // the cast.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool inAlphabet(char c) {
    // strchr also finds the string's terminator, so a zero character would otherwise count as a
    // member.
    return c != '\0' && std::strchr(RestoreCode::kAlphabet, c) != nullptr;
}

}  // namespace

std::string RestoreCode::Filter(const std::string& typed) {
    std::string kept;
    for (const char c : typed) {
        if (inAlphabet(upper(c))) kept += upper(c);
    }
    return kept;
}

std::optional<std::string> RestoreCode::Normalise(const std::string& text) {
    std::string code;
    for (const char c : text) {
        if (c == ' ' || c == '-') continue;
        if (!inAlphabet(upper(c))) return std::nullopt;
        code += upper(c);
    }
    if (code.size() != kLength) return std::nullopt;
    return code;
}

std::string RestoreCode::Display(const std::string& code) {
    const std::size_t half = code.size() / 2;
    return code.substr(0, half) + "-" + code.substr(half);
}
