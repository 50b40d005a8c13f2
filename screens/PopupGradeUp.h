// Raising one owned weapon's or part's grade: the two material buttons open the selection, the
// counts show picked over required, and the grade-up button consumes the picks and plays the merge.
#pragma once

#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "engine/base/RefPtr.h"
#include "ui/PopupBase.h"

class CellItem;
class GradeStar;
class KvLabel;
class KvButtonItem;
class TextButton;
namespace eng {
class Label;
class Sprite;
}  // namespace eng

class PopupGradeUp : public PopupBase {
public:
    static PopupGradeUp* create();
    ~PopupGradeUp() override = default;

    void initUI() override;
    // Empties the four pick lists, also when nothing was graded up.
    void hidePopup() override;
    virtual CellItem* getSelectCell() const { return selectCell_; }
    virtual void setSelectCell(CellItem* cell) { selectCell_ = cell; }
    virtual InfoAmmo* getInfoAmmo() const { return infoAmmo_.get(); }
    virtual void setInfoAmmo(InfoAmmo* weapon) { infoAmmo_.reset(weapon); }
    virtual InfoPart* getInfoPart() const { return infoPart_.get(); }
    virtual void setInfoPart(InfoPart* part) { infoPart_.reset(part); }

    // Nothing for a null cell.
    using PopupBase::showPopup;
    void showPopup(CellItem* cell);
    void drawUI();
    void animationStart();
    void onClick_MaterialMain(KvButtonItem* sender);
    void onClick_MaterialSub(KvButtonItem* sender);
    void onClick_GradeUp(KvButtonItem* sender);
    // Fills the material picks with eligible items, the lowest level first; they can still be changed.
    void onClick_AutoPick(KvButtonItem* sender);

private:
    struct Material {
        KvButtonItem* button = nullptr;
        eng::Label* count = nullptr;
        GradeStar* star = nullptr;
        eng::Node* arrows = nullptr;
        eng::Vec2 home;
    };

    Material makeMaterial(float x, float arrowRotation, void (PopupGradeUp::*onClick)(KvButtonItem*));
    void openSelection(int role);
    // Ends the merge animation wherever it is, so a new session starts from the resting layout.
    void stopAnimation();
    int targetGrade() const;

    CellItem* selectCell_ = nullptr;
    eng::RefPtr<InfoAmmo> infoAmmo_;
    eng::RefPtr<InfoPart> infoPart_;
    CellItem* targetCell_ = nullptr;
    Material main_;
    Material sub_;
    eng::Sprite* mainPicture_ = nullptr;
    TextButton* gradeUpButton_ = nullptr;
    TextButton* autoPickButton_ = nullptr;
    // What the materials are and what the new grade gives.
    KvLabel* explanation_ = nullptr;
    eng::Label* resultTitle_ = nullptr;
    eng::Label* resultBefore_ = nullptr;
    eng::Label* resultAfter_ = nullptr;
};
