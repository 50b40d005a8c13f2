// Restore codes as players see and type them: 8 characters from an alphabet without the look-alikes
// 0 O 1 I L, drawn from the system's CSPRNG, and shown as "ABCD-EFGH". Stores keep only a digest.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gameserver {

constexpr std::string_view kRestoreCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr std::size_t kRestoreCodeLength = 8;

// A fresh code, each character uniformly from the alphabet; nothing when the CSPRNG fails.
std::optional<std::string> newRestoreCode();

// The 8 characters of a code as typed: letters in either case, spaces and hyphens anywhere ignored.
// Nothing when what is left is not a code.
std::optional<std::string> normalizeRestoreCode(std::string_view typed);

// What a store keeps of a normalised code: its SHA-256.
std::string restoreCodeDigest(const std::string& code);

}  // namespace gameserver
