#include "catalogue/Language.h"

#include <rapidjson/document.h>

#include <unordered_map>

#include "catalogue/LanguageInfo.h"
#include "engine/base/RefPtr.h"
#include "engine/services/DeviceLanguage.h"
#include "engine/services/FileUtils.h"

namespace {

constexpr int kKorean = static_cast<int>(eng::LanguageType::KOREAN);

struct StringTable {
    std::unordered_map<std::string, eng::RefPtr<LanguageInfo>> entries;
    int language = 0;
};

StringTable& table() {
    static StringTable instance;
    return instance;
}

std::string textMember(const rapidjson::Value& row, const char* name) {
    const auto it = row.FindMember(name);
    if (it == row.MemberEnd() || !it->value.IsString()) return std::string();
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

}  // namespace

void Language::LoadData() {
    table().language = static_cast<int>(eng::DeviceLanguage::get());
    ParseText(eng::FileUtils::getInstance()->getStringFromFile("data/string.txt"));
}

void Language::ParseText(std::string text) {
    StringTable& t = table();
    t.entries.clear();
    // In-place parsing with UTF-8 validation reads up to three bytes past a multi-byte sequence cut
    // short by the end of the text; the padding keeps those reads inside the buffer. The iterative
    // parser keeps its nesting on the heap, so deeply nested brackets cannot overflow the stack.
    text.append(3, '\0');
    rapidjson::Document document;
    document.ParseInsitu<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(text.data());
    if (document.HasParseError() || !document.IsArray() || document.Empty()) return;

    t.entries.reserve(document.Size());
    for (const auto& row : document.GetArray()) {
        // Rows without a text key cannot be looked up; they are passed over.
        if (!row.IsObject()) continue;
        const auto key = row.FindMember("key");
        if (key == row.MemberEnd() || !key->value.IsString()) continue;
        eng::RefPtr<LanguageInfo>& entry =
            t.entries[std::string(key->value.GetString(), key->value.GetStringLength())];
        if (!entry) {
            auto* info = new LanguageInfo();
            entry = info;
            info->release();
        }
        entry->setKorean(textMember(row, "ko"));
        entry->setEnglish(textMember(row, "en"));
    }
}

std::string Language::Lang(const char* key) {
    const StringTable& t = table();
    if (key == nullptr) return "NONE_TEXT";
    const auto it = t.entries.find(key);
    if (it == t.entries.end()) return "NONE_TEXT";
    return t.language == kKorean ? it->second->getKorean() : it->second->getEnglish();
}

int Language::GetLanguage() {
    return table().language;
}

bool Language::HasKey(const std::string& key) {
    return table().entries.count(key) != 0;
}

std::string Language::LangForCount(const std::string& key, double count) {
    const std::string one = key + "_one";
    return Lang(count == 1 && HasKey(one) ? one : key);
}
