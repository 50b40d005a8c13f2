// One statistic of the player's wall (one row of table "wall"); the row also carries the player's
// current level of that statistic.
#pragma once

#include <string>

#include "catalogue/LevelPurchase.h"
#include "catalogue/Scrambled.h"
#include "engine/base/Ref.h"

class InfoWall : public eng::Ref {
public:
    InfoWall() { setLevel(1); }
    ~InfoWall() override = default;

    int getIndex() const { return index_.get(); }
    void setIndex(int index) { index_.set(index); }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getDesc() const { return desc_; }
    void setDesc(const std::string& desc) { desc_ = desc; }
    // String-table key of a format with one "%s" for the current value.
    const std::string& getDesc2() const { return desc2_; }
    void setDesc2(const std::string& desc2) { desc2_ = desc2; }
    float getDataValue() const { return dataValue_.get(); }
    void setDataValue(float value) { dataValue_.set(value); }
    float getDataPrice() const { return dataPrice_.get(); }
    void setDataPrice(float price) { dataPrice_.set(price); }
    int getLevel() const { return level_.get(); }
    void setLevel(int level) { level_.set(level); }

    // The statistic at that level.
    double getValue(int level) const;
    // Gold price of the level-up from that level, a whole amount.
    double getPrice(int level) const;
    // The levels a tap of that step buys with the gold held (the wall has no level cap), and what its
    // button shows.
    LevelPurchase getPurchase(LevelStep step, double gold) const;
    LevelPurchase getQuote(LevelStep step, double gold) const;

private:
    Scrambled<int> index_;
    std::string name_;
    std::string desc_;
    std::string desc2_;
    Scrambled<float> dataValue_;
    Scrambled<float> dataPrice_;
    Scrambled<int> level_;
};
