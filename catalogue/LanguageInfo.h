// One entry of the string table: the Korean and the English text of a key.
#pragma once

#include <string>

#include "engine/base/Ref.h"

class LanguageInfo : public eng::Ref {
public:
    LanguageInfo() = default;

    const std::string& getKorean() const { return korean_; }
    void setKorean(std::string text) { korean_ = std::move(text); }
    const std::string& getEnglish() const { return english_; }
    void setEnglish(std::string text) { english_ = std::move(text); }

private:
    std::string korean_;
    std::string english_;
};
