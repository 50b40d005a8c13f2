// A backup brought by a restore code: checked and summarised without touching the profile, applied
// with the replaced profile kept, and that kept profile put back.
#include "ProfileTestEnv.h"
#include "profile/ProfileRestore.h"

namespace {

// Adds to the profile fixture what a restore needs: cipher text made by the installed desktop
// cipher, a snapshot of the whole store, and the two plain documents of a foreign profile. Their
// values differ from a fresh profile's, so a test can tell which profile is in force.
class ProfileRestoreTest : public ProfileTest {
protected:
    static std::string cipher(const std::string& json) { return KvEncrypt::AesEncrypt(json.c_str()); }
    // Every stored setting, to show that a refusal changed none of them.
    static std::vector<std::pair<std::string, std::string>> everything() {
        // Keys and values are kept as pairs, so an entry added, removed or rewritten makes two
        // snapshots unequal.
        std::vector<std::pair<std::string, std::string>> all;
        for (const std::string& key : store()->getKeysWithPrefix(""))
            all.emplace_back(key, store()->getStringForKey(key));
        return all;
    }
    // A profile of another computer: stage 3-250, four weapons, 777 gold, 9 rubies, 12 coins.
    static constexpr const char* kOtherProgress =
        R"({"ammoList":[{"unique":1,"index":2,"grade":3,"level":40},{"unique":2,"index":1,"grade":1,"level":1},)"
        R"({"unique":3,"index":1,"grade":1,"level":1},{"unique":4,"index":5,"grade":2,"level":9}],)"
        R"("partList":[{"unique":1,"index":1,"grade":1,"level":1}],"equipList":[{"index":1,"ammo_index":1}],)"
        R"("stage":1,"grade":3,"level":250,"gradeMax":3})";
    static constexpr const char* kOtherGoods =
        R"({"goods1_count":777.0,"goods2_count":9.0,"goods3_count":12.0})";
};

TEST_F(ProfileRestoreTest, ABackupIsSummarisedFromItsDocumentsAloneTheProfileUntouched) {
    freshProfile();
    user()->setGoods(GOODS_GOLD, 5, true);
    // Saves can wait for the end of a frame; flushing writes the gold now, so the snapshot below
    // already holds it and no waiting save can blur the comparison.
    user()->flushSaves();
    const auto before = everything();
    const ProfileRestore::Checked checked =
        ProfileRestore::Check(cipher(kOtherProgress), cipher(kOtherGoods));
    // Asserted, not expected, because the backup is dereferenced below.
    ASSERT_TRUE(checked.backup);
    EXPECT_EQ(checked.refusal, ProfileRestore::Refusal::None);
    const ProfileRestore::Backup& backup = *checked.backup;
    // The stage's grade and level come from the document's "grade" and "level"; its "stage" member
    // is the stage mode, here 1.
    EXPECT_EQ(backup.progress.stageGrade, 3);
    EXPECT_EQ(backup.progress.stageLevel, 250);
    EXPECT_EQ(backup.progress.weapons, 4);
    EXPECT_EQ(backup.progress.parts, 1);
    EXPECT_TRUE(backup.hasGoods());
    EXPECT_EQ(backup.goods[GOODS_GOLD], 777);
    EXPECT_EQ(backup.goods[GOODS_RUBY], 9);
    EXPECT_EQ(backup.goods[GOODS_COIN], 12);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 5);
    EXPECT_EQ(user()->getStageGrade(), 1);
    EXPECT_EQ(everything(), before);
}

TEST_F(ProfileRestoreTest, WhatTheCipherCannotOpenOrWhatIsNoSaveDocumentIsRefused) {
    // The expected refusal tells the failing step: Cipher when a text cannot be opened, Documents
    // when it opens but holds no save document. An object with just a "grade" is refused too, and
    // a good progress text does not make up for bad goods.
    const struct {
        std::string progress;
        std::string goods;
        ProfileRestore::Refusal refusal;
    } cases[] = {
        {"garbled text", "", ProfileRestore::Refusal::Cipher},
        {cipher(kOtherProgress), "garbled", ProfileRestore::Refusal::Cipher},
        {cipher(kOtherProgress).substr(4), "", ProfileRestore::Refusal::Cipher},
        {cipher("not json"), "", ProfileRestore::Refusal::Documents},
        {cipher("[1,2]"), "", ProfileRestore::Refusal::Documents},
        {cipher(R"({"grade":3})"), "", ProfileRestore::Refusal::Documents},
        {cipher(kOtherProgress), cipher("[]"), ProfileRestore::Refusal::Documents},
    };
    for (const auto& c : cases) {
        const ProfileRestore::Checked checked = ProfileRestore::Check(c.progress, c.goods);
        EXPECT_FALSE(checked.backup) << c.progress;
        EXPECT_EQ(checked.refusal, c.refusal) << c.progress;
    }
}

TEST_F(ProfileRestoreTest, ApplyReplacesTheProfileKeepsTheReplacedOneAndUndoPutsItBack) {
    freshProfile();
    user()->setGoods(GOODS_GOLD, 5, true);
    user()->setStageLevel(42);
    user()->saveAllData();
    // As a load writes it back, which also brings what the load derives up to date.
    user()->loadData();
    // Both texts are taken after the load has rewritten them, so Undo can be held to giving back
    // exactly these.
    const std::string ownGoods = storedJson(UserInfo::kGoodsKey);
    const std::string ownProgress = storedJson(UserInfo::kProgressKey);
    EXPECT_FALSE(ProfileRestore::HasKeptCopy());
    EXPECT_FALSE(ProfileRestore::Undo()) << "nothing to put back";

    // Apply is given the backup inside the temporary that Check returns, which lives until this
    // full expression ends.
    ASSERT_TRUE(
        ProfileRestore::Apply(*ProfileRestore::Check(cipher(kOtherProgress), cipher(kOtherGoods)).backup));
    EXPECT_EQ(user()->getStageGrade(), 3);
    EXPECT_EQ(user()->getStageLevel(), 250);
    EXPECT_EQ(user()->getAmmo().size(), 4u);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 777);
    EXPECT_EQ(user()->getGoods(GOODS_COIN), 12);
    // The store is read with no frame ended since Apply, so the new progress cannot still be
    // waiting for a frame's end.
    EXPECT_NE(storedJson(UserInfo::kProgressKey).find(R"("level":250)"), std::string::npos)
        << "written at once";
    EXPECT_TRUE(ProfileRestore::HasKeptCopy());

    ASSERT_TRUE(ProfileRestore::Undo());
    EXPECT_EQ(user()->getStageLevel(), 42);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 5);
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey), ownGoods);
    EXPECT_EQ(storedJson(UserInfo::kProgressKey), ownProgress);
    // Undo uses up the kept copy.
    EXPECT_FALSE(ProfileRestore::HasKeptCopy()) << "put back once";
}

// An empty goods text means a backup without goods and is accepted, unlike a garbled one, which is
// refused. Apply then replaces the progress alone: the level becomes 250 while the 31 rubies stay.
TEST_F(ProfileRestoreTest, ABackupWithoutGoodsKeepsThisComputersGoods) {
    freshProfile();
    user()->setGoods(GOODS_RUBY, 31, true);
    user()->saveAllData();
    const ProfileRestore::Checked checked = ProfileRestore::Check(cipher(kOtherProgress), "");
    ASSERT_TRUE(checked.backup);
    EXPECT_FALSE(checked.backup->hasGoods());
    ASSERT_TRUE(ProfileRestore::Apply(*checked.backup));
    EXPECT_EQ(user()->getStageLevel(), 250);
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), 31);
}

}  // namespace
