// One item grade (one row of table "grade_data"): the materials a grade-up from it consumes and the
// highest level an item of this grade reaches.
#pragma once

#include "catalogue/Scrambled.h"
#include "engine/base/Ref.h"

class InfoGradeData : public eng::Ref {
public:
    InfoGradeData() = default;
    ~InfoGradeData() override = default;

    int getGrade() const { return grade_.get(); }
    void setGrade(int grade) { grade_.set(grade); }
    int getMaterialMainGrade() const { return materialMainGrade_.get(); }
    void setMaterialMainGrade(int grade) { materialMainGrade_.set(grade); }
    int getMaterialMainCount() const { return materialMainCount_.get(); }
    void setMaterialMainCount(int count) { materialMainCount_.set(count); }
    int getMaterialSubGrade() const { return materialSubGrade_.get(); }
    void setMaterialSubGrade(int grade) { materialSubGrade_.set(grade); }
    int getMaterialSubCount() const { return materialSubCount_.get(); }
    void setMaterialSubCount(int count) { materialSubCount_.set(count); }
    int getMaxLevel() const { return maxLevel_.get(); }
    void setMaxLevel(int level) { maxLevel_.set(level); }

private:
    Scrambled<int> grade_;
    Scrambled<int> materialMainGrade_;
    Scrambled<int> materialMainCount_;
    Scrambled<int> materialSubGrade_;
    Scrambled<int> materialSubCount_;
    Scrambled<int> maxLevel_;
};
