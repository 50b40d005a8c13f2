// The string table: every text the player reads, by key, in the device's language (Korean or
// English), read from "data/string.txt".
#pragma once

#include <string>

#include "engine/services/DeviceLanguage.h"

class Language {
public:
    // Empties the table, takes the device language and reads the string file. A missing or broken
    // file leaves the table empty.
    static void LoadData();
    // Empties the table and fills it from the text of a string file, keeping the language of the last
    // load. Broken text leaves the table empty.
    static void ParseText(std::string text);
    // The text of the key in the language of the last load, or "NONE_TEXT".
    static std::string Lang(const char* key);
    static std::string Lang(const std::string& key) { return Lang(key.c_str()); }
    // The text of a key that a count is filled into: the "<key>_one" entry when the count is 1 and the
    // table has one (English reads "1 weapon" but "10 weapons"), else the key's own.
    static std::string LangForCount(const std::string& key, double count);
    // Texts from now on in that language (8 is Korean, any other English), without reading the file.
    static void SetLanguage(int language);
    // The device language taken by the last load, or the one set since (8 is Korean).
    static int GetLanguage();
    // Whether texts are in Korean now (files with a block per language pick theirs by it).
    static bool IsKorean() { return GetLanguage() == static_cast<int>(eng::LanguageType::KOREAN); }
    // Whether the table has an entry for the key.
    static bool HasKey(const std::string& key);
};
