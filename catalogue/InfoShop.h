// One shop offer (one row of table "shop"): what it grants and what it costs. Offers of price
// type 0 are free: granted after a rewarded video, or after a confirmation when the price index is 1.
#pragma once

#include <string>

#include "catalogue/Scrambled.h"
#include "engine/base/Ref.h"

class InfoShop : public eng::Ref {
public:
    InfoShop() = default;
    ~InfoShop() override = default;

    int getIndex() const { return index_.get(); }
    void setIndex(int index) { index_.set(index); }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getDesc() const { return desc_; }
    void setDesc(const std::string& desc) { desc_ = desc; }
    int getRewardType() const { return rewardType_.get(); }
    void setRewardType(int type) { rewardType_.set(type); }
    int getRewardIndex() const { return rewardIndex_.get(); }
    void setRewardIndex(int index) { rewardIndex_.set(index); }
    int getRewardCount() const { return rewardCount_.get(); }
    void setRewardCount(int count) { rewardCount_.set(count); }
    int getPriceType() const { return priceType_.get(); }
    void setPriceType(int type) { priceType_.set(type); }
    int getPriceIndex() const { return priceIndex_.get(); }
    void setPriceIndex(int index) { priceIndex_.set(index); }
    int getPriceCount() const { return priceCount_.get(); }
    void setPriceCount(int count) { priceCount_.set(count); }

private:
    Scrambled<int> index_;
    std::string name_;
    std::string desc_;
    Scrambled<int> rewardType_;
    Scrambled<int> rewardIndex_;
    Scrambled<int> rewardCount_;
    Scrambled<int> priceType_;
    Scrambled<int> priceIndex_;
    Scrambled<int> priceCount_;
};
