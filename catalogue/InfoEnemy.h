// An enemy kind (one row of table "enemy"): strength, reach and pace before the stage scaling.
#pragma once

#include <string>

#include "catalogue/GameTypes.h"
#include "catalogue/Scrambled.h"
#include "engine/base/Ref.h"

// Holds base values only: the stage position is passed in on each call and never stored, so one
// record can serve enemies at different levels and modes.
class InfoEnemy : public eng::Ref {
public:
    InfoEnemy() = default;
    ~InfoEnemy() override = default;

    int getIndex() const { return index_.get(); }
    void setIndex(int index) { index_.set(index); }
    // Returns a reference into this record, so it must not outlive the record, and a later setName
    // changes what it shows.
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getDesc() const { return desc_; }
    void setDesc(const std::string& desc) { desc_ = desc; }
    float getDataPower() const { return dataPower_.get(); }
    void setDataPower(float value) { dataPower_.set(value); }
    float getRange() const { return range_.get(); }
    void setRange(float value) { range_.set(value); }
    float getDelay() const { return delay_.get(); }
    void setDelay(float value) { delay_.set(value); }
    float getSpeed() const { return speed_.get(); }
    void setSpeed(float value) { speed_.set(value); }
    float getLife() const { return life_.get(); }
    void setLife(float value) { life_.set(value); }

    // Damage per attack and hit points at that stage position.
    double getPower(int grade, int level, StageMode mode) const;
    // Multiplies getLife, the unscaled base, by the rate: life 50 at a rate of 2 gives 100. Damage
    // taken has no field here.
    double getMaxHp(int grade, int level, StageMode mode) const;

private:
    // Numbers sit in Scrambled and are reached through get and set, while the two texts are plain
    // strings.
    Scrambled<int> index_;
    std::string name_;
    std::string desc_;
    Scrambled<float> dataPower_;
    Scrambled<float> range_;
    Scrambled<float> delay_;
    Scrambled<float> speed_;
    Scrambled<float> life_;
};
