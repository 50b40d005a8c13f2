// A part kind (one row of table "part") and, as a copy of such a row, one part the player owns.
// Parts fitted to a weapon raise its values (kinds 1 to 5) or act on a hit by chance (6 to 10).
#pragma once

#include <string>

#include "catalogue/Scrambled.h"
#include "engine/base/Ref.h"

class InfoPart : public eng::Ref {
public:
    InfoPart();
    // Copies a table row's kind, texts, values, grade and level; the unique index stays 0.
    InfoPart(const InfoPart& row);
    InfoPart& operator=(const InfoPart&) = delete;
    ~InfoPart() override = default;

    virtual bool getGradeAlarm() const { return gradeAlarm_; }
    virtual void setGradeAlarm(bool alarm) { gradeAlarm_ = alarm; }
    virtual unsigned int getSaveData() const { return saveData_; }
    virtual void setSaveData(unsigned int data) { saveData_ = data; }

    int getIndex() const { return index_.get(); }
    void setIndex(int index) { index_.set(index); }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getDesc() const { return desc_; }
    void setDesc(const std::string& desc) { desc_ = desc; }
    float getDataPower() const { return dataPower_.get(); }
    void setDataPower(float value) { dataPower_.set(value); }
    float getDataProb() const { return dataProb_.get(); }
    void setDataProb(float value) { dataProb_.set(value); }
    float getDataProbAdd() const { return dataProbAdd_.get(); }
    void setDataProbAdd(float value) { dataProbAdd_.set(value); }
    float getDataEffect() const { return dataEffect_.get(); }
    void setDataEffect(float value) { dataEffect_.set(value); }
    float getDataEffectAdd() const { return dataEffectAdd_.get(); }
    void setDataEffectAdd(float value) { dataEffectAdd_.set(value); }
    int getUniqueIndex() const { return uniqueIndex_.get(); }
    void setUniqueIndex(int unique) { uniqueIndex_.set(unique); }
    int getLevel() const { return level_.get(); }
    void setLevel(int level) { level_.set(level); }
    int getGrade() const { return grade_.get(); }
    void setGrade(int grade) { grade_.set(grade); }

    // Chance that the part acts on a hit at that grade, at most 1.
    float getProb(int grade) const;
    // Strength at that grade (no bound).
    float getEffect(int grade) const;
    // Kinds 6 to 10 act by chance; 1 to 5 always apply.
    bool isProb() const;
    std::string getStringUpgradeTitle() const;
    // The strength at that grade as a percentage text ("35%").
    std::string getStringUpgradeValue(int grade) const;
    bool isSlot() const { return getSlot() != 0; }
    // The weapon slot (1 to 5) whose part slots hold this part, or 0.
    int getSlot() const;

    static bool sort(const InfoPart* a, const InfoPart* b);

private:
    Scrambled<int> index_;
    std::string name_;
    std::string desc_;
    Scrambled<float> dataPower_;
    Scrambled<float> dataProb_;
    Scrambled<float> dataProbAdd_;
    Scrambled<float> dataEffect_;
    Scrambled<float> dataEffectAdd_;
    Scrambled<int> uniqueIndex_;
    Scrambled<int> level_;
    Scrambled<int> grade_;
    bool gradeAlarm_ = false;
    unsigned int saveData_ = 0;
};
