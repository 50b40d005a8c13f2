// The two save documents of the profile as compact JSON: the goods document and the progress
// document, written in their fixed member order and read back with the defaults of a missing member.
#pragma once

#include <array>
#include <optional>
#include <string>

class UserInfo;

class SaveDocuments {
public:
    // The document's JSON text (empty only if the JSON writer fails). A number JSON cannot hold is
    // written as the nearest finite one, NaN as 0, so that a document can always be written.
    static std::string WriteGoods(const UserInfo& user);
    static std::string WriteProgress(const UserInfo& user);
    // Applies a document to the profile; false, changing nothing, when the text is not a JSON object.
    static bool ReadGoods(const std::string& text, UserInfo& user);
    static bool ReadProgress(const std::string& text, UserInfo& user);

    // What a progress document holds, read without applying it to a profile: a JSON object with an
    // "ammoList" array (what every saved progress document has); none for anything else.
    struct ProgressSummary {
        int stageGrade = 1;
        int stageLevel = 1;
        int weapons = 0;
        int parts = 0;
    };
    static std::optional<ProgressSummary> SummariseProgress(const std::string& text);
    // The amounts of a goods document by E_Goods (entry 0 unused), missing members 0; none when the
    // text is not a JSON object.
    static std::optional<std::array<double, 4>> SummariseGoods(const std::string& text);
};
