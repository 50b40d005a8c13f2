/*
 * Checks a backup, swaps it in for the stored profile and can swap the old one back. Check
 * decrypts only to summarise; the Backup it returns still carries the encrypted texts, so Apply
 * stores the documents as they came. Apply and Undo move encrypted texts between the profile's own
 * keys and the kept keys in the settings, then have UserInfo load itself from what was stored.
 */
#include "profile/ProfileRestore.h"

#include <utility>
#include <vector>

#include "engine/services/UserDefault.h"
#include "profile/KvEncrypt.h"
#include "profile/UserInfo.h"

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;
using ReadStatus = eng::UserDefault::ReadStatus;

// The document's plain text, or empty when the cipher cannot open it.
std::string open(const std::string& cipher) {
    return KvEncrypt::AesDecrypt(cipher.c_str());
}

// Stores the values and reloads the profile from the documents they hold.
bool storeAndReload(const Values& values, const std::vector<std::string>& deletedKeys) {
    // The reload waits for a successful store; after a failure the profile in memory stays as it
    // was.
    if (!eng::UserDefault::getInstance()->setStringsForKeys(values, deletedKeys)) return false;
    UserInfo::Instance()->loadData();
    return true;
}

}  // namespace

ProfileRestore::Checked ProfileRestore::Check(const std::string& progressCipher,
                                              const std::string& goodsCipher) {
    const std::string progressText = open(progressCipher);
    // Absent goods are allowed, so their empty text must not count as a cipher failure; they are
    // given four zero amounts below.
    const std::string goodsText = goodsCipher.empty() ? std::string() : open(goodsCipher);
    if (progressText.empty() || (!goodsCipher.empty() && goodsText.empty()))
        return {std::nullopt, Refusal::Cipher};
    const auto progress = SaveDocuments::SummariseProgress(progressText);
    const auto goods = goodsCipher.empty() ? std::optional<std::array<double, 4>>(std::array<double, 4>{})
                                           : SaveDocuments::SummariseGoods(goodsText);
    if (!progress || !goods) return {std::nullopt, Refusal::Documents};
    return {Backup{progressCipher, goodsCipher, *progress, *goods}, Refusal::None};
}

bool ProfileRestore::Apply(const Backup& backup) {
    // What is kept is the profile as it stands, its latest changes too.
    UserInfo::Instance()->saveAllData();
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    const auto goods = settings->readStringForKey(UserInfo::kGoodsKey);
    const auto progress = settings->readStringForKey(UserInfo::kProgressKey);
    if (goods.status == ReadStatus::Failed || progress.status == ReadStatus::Failed) return false;
    Values values = {{kKeptGoodsSetting, goods.value},
                     {kKeptProgressSetting, progress.value},
                     {UserInfo::kProgressKey, backup.progressCipher}};
    // Without goods in the backup their key is left out of the write, and the reload reads the
    // goods already stored.
    if (backup.hasGoods()) values.emplace_back(UserInfo::kGoodsKey, backup.goodsCipher);
    return storeAndReload(values, {});
}

bool ProfileRestore::HasKeptCopy() {
    return eng::UserDefault::getInstance()->readStringForKey(kKeptProgressSetting).status ==
           ReadStatus::Found;
}

bool ProfileRestore::Undo() {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    const auto goods = settings->readStringForKey(kKeptGoodsSetting);
    const auto progress = settings->readStringForKey(kKeptProgressSetting);
    // Apply stores the kept progress each time, so its absence means there is nothing to put back.
    if (progress.status != ReadStatus::Found || goods.status == ReadStatus::Failed) return false;
    return storeAndReload({{UserInfo::kGoodsKey, goods.value}, {UserInfo::kProgressKey, progress.value}},
                          {kKeptGoodsSetting, kKeptProgressSetting});
}
