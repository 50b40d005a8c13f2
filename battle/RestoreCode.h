// Restore codes as players read and type them: eight characters of an alphabet without look-alikes
// (no 0, O, 1, I or L), shown as "ABCD-EFGH".
#pragma once

#include <cstddef>
#include <optional>
#include <string>

class RestoreCode {
public:
    static constexpr const char* kAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
    static constexpr std::size_t kLength = 8;

    // What a typed or pasted piece keeps: its letters upper-cased, and only the alphabet's characters
    // (hyphens, spaces and anything else dropped).
    static std::string Filter(const std::string& typed);
    // The code in a player's text: case ignored, spaces and hyphens dropped; none when anything else
    // is left or the length is not eight.
    static std::optional<std::string> Normalise(const std::string& text);
    // "ABCD-EFGH" for a normalised code.
    static std::string Display(const std::string& code);
};
