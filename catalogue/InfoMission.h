// One level of a mission chain (one row of table "mission_all"): its target and its reward.
#pragma once

#include <string>

#include "catalogue/Scrambled.h"
#include "engine/base/Ref.h"

class InfoMission : public eng::Ref {
public:
    InfoMission() = default;
    ~InfoMission() override = default;

    // Whether the mission is clear, written by the mission screen while it lists the chains.
    virtual unsigned int getSaveData() const { return saveData_; }
    virtual void setSaveData(unsigned int data) { saveData_ = data; }

    // The mission type (MissionType).
    int getIndex() const { return index_.get(); }
    void setIndex(int index) { index_.set(index); }
    // Level within its chain, from the row's place among the rows of its type.
    int getLevel() const { return level_.get(); }
    void setLevel(int level) { level_.set(level); }
    // String-table key of a format with one "%s" for the target.
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getDesc() const { return desc_; }
    void setDesc(const std::string& desc) { desc_ = desc; }
    // The target is whole: stored rounded and read back as a 32-bit integer.
    double getMaxCount() const { return static_cast<double>(KvEncrypt::XorDecryptInt(maxCount_)); }
    void setMaxCount(double count) { maxCount_ = KvEncrypt::XorEncrypt(count); }
    int getRewardType() const { return rewardType_.get(); }
    void setRewardType(int type) { rewardType_.set(type); }
    int getRewardIndex() const { return rewardIndex_.get(); }
    void setRewardIndex(int index) { rewardIndex_.set(index); }
    int getRewardCount() const { return rewardCount_.get(); }
    void setRewardCount(int count) { rewardCount_.set(count); }

    // The name's format filled with the target ("Defeat 1.00A enemies").
    std::string getStringTitle() const;
    // The player's count and the target as number texts (gold shortened, others grouped).
    std::string getStringCurValue() const;
    std::string getStringMaxValue() const;

private:
    Scrambled<int> index_;
    Scrambled<int> level_;
    std::string name_;
    std::string desc_;
    std::string maxCount_;
    Scrambled<int> rewardType_;
    Scrambled<int> rewardIndex_;
    Scrambled<int> rewardCount_;
    unsigned int saveData_ = 0;
};
