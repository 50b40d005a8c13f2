// Replacing the profile with a backup brought by a restore code, and putting the replaced profile
// back. A backup is checked and summarised from its documents alone, the live profile untouched;
// only Apply changes the stored documents, keeping the ones it replaces beside them (until the next
// restore) so that Undo can put them back.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "profile/SaveDocuments.h"

class ProfileRestore {
public:
    static constexpr const char* kKeptGoodsSetting = "restore.kept.dt1";
    static constexpr const char* kKeptProgressSetting = "restore.kept.dt2";

    // Why a backup is not taken: the game's cipher cannot open a document, or what it opens is not
    // the game's save document.
    enum class Refusal { None, Cipher, Documents };

    // A backup that can replace the profile: its stored texts as the server kept them and what
    // they hold.
    struct Backup {
        std::string progressCipher;
        // Empty for a backup made by a game older than the goods upload.
        std::string goodsCipher;
        SaveDocuments::ProgressSummary progress;
        // By E_Goods, when it has goods.
        std::array<double, 4> goods{};

        bool hasGoods() const { return !goodsCipher.empty(); }
    };
    struct Checked {
        std::optional<Backup> backup;
        Refusal refusal = Refusal::None;
    };

    static Checked Check(const std::string& progressCipher, const std::string& goodsCipher);
    // Stores the backup's documents in place of the profile's (a backup without goods keeps this
    // computer's goods), the replaced ones kept, in one transaction; then reloads the profile from
    // them, which writes them back at once. False, changing nothing, when the stored settings
    // cannot be read or written.
    static bool Apply(const Backup& backup);
    // A profile replaced by the last restore is kept and not yet put back.
    static bool HasKeptCopy();
    // Puts the kept profile back in place of the restored one and reloads it; the kept copy is then
    // gone. False, changing nothing, without one or when the stored settings fail.
    static bool Undo();
};
