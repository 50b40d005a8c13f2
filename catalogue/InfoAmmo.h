// A weapon kind (one row of table "ammo") and, as a copy of such a row, one weapon the player owns.
#pragma once

#include <string>

#include "catalogue/Scrambled.h"
#include "engine/base/Ref.h"

class InfoAmmo : public eng::Ref {
public:
    InfoAmmo();
    // Copies a table row's kind, name, values, grade and level; the unique index stays 0.
    InfoAmmo(const InfoAmmo& row);
    InfoAmmo& operator=(const InfoAmmo&) = delete;
    ~InfoAmmo() override = default;

    virtual bool getGradeAlarm() const { return gradeAlarm_; }
    virtual void setGradeAlarm(bool alarm) { gradeAlarm_ = alarm; }
    virtual unsigned int getSaveData() const { return saveData_; }
    virtual void setSaveData(unsigned int data) { saveData_ = data; }

    int getIndex() const { return index_.get(); }
    void setIndex(int index) { index_.set(index); }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    float getDataPower() const { return dataPower_.get(); }
    void setDataPower(float value) { dataPower_.set(value); }
    float getRange() const { return range_.get(); }
    void setRange(float value) { range_.set(value); }
    float getDelay() const { return delay_.get(); }
    void setDelay(float value) { delay_.set(value); }
    float getCount() const { return count_.get(); }
    void setCount(float value) { count_.set(value); }
    float getSplashRange() const { return splashRange_.get(); }
    void setSplashRange(float value) { splashRange_.set(value); }
    float getSplashAngle() const { return splashAngle_.get(); }
    void setSplashAngle(float value) { splashAngle_.set(value); }
    int getUniqueIndex() const { return uniqueIndex_.get(); }
    void setUniqueIndex(int unique) { uniqueIndex_.set(unique); }
    int getLevel() const { return level_.get(); }
    void setLevel(int level) { level_.set(level); }
    int getGrade() const { return grade_.get(); }
    void setGrade(int grade) { grade_.set(grade); }

    // Damage per hit at that level (the grade does not change it).
    double getPower(int grade, int level) const;
    bool isSlot() const { return getSlot() != 0; }
    // The weapon slot (1 to 5) holding this weapon, or 0.
    int getSlot() const;

    // Equipped first by slot, then higher grade, higher level, higher kind.
    static bool sort(const InfoAmmo* a, const InfoAmmo* b);

private:
    Scrambled<int> index_;
    std::string name_;
    Scrambled<float> dataPower_;
    Scrambled<float> range_;
    Scrambled<float> delay_;
    Scrambled<float> count_;
    Scrambled<float> splashRange_;
    Scrambled<float> splashAngle_;
    Scrambled<int> uniqueIndex_;
    Scrambled<int> level_;
    Scrambled<int> grade_;
    bool gradeAlarm_ = false;
    unsigned int saveData_ = 0;
};
