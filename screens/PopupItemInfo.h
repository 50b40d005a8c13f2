// One owned weapon or part in detail: icon, name and level cap; for a weapon its firing statistics,
// its ability lines with the bonuses of its fitted parts, the parts on its slot and the level-up for
// gold; for a part its description. Both open the grade-up.
#pragma once

#include <array>
#include <functional>

#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "catalogue/LevelPurchase.h"
#include "engine/base/RefPtr.h"
#include "screens/ItemInfoText.h"
#include "ui/PopupBase.h"

class CellItem;
class KvButtonItem;
class PriceButton;
class TextButton;
class KvLabel;
namespace eng {
class Label;
class Sprite;
}  // namespace eng

class PopupItemInfo : public PopupBase {
public:
    static PopupItemInfo* create();
    ~PopupItemInfo() override = default;

    // Keeps the level-up button's state in step with the gold held while shown.
    void update(float dt) override;
    void initUI() override;
    void hidePopup() override;
    virtual CellItem* getSelectCell() const { return selectCell_.get(); }
    virtual void setSelectCell(CellItem* cell) { selectCell_.reset(cell); }
    virtual InfoAmmo* getInfoAmmo() const { return infoAmmo_.get(); }
    virtual void setInfoAmmo(InfoAmmo* weapon) { infoAmmo_.reset(weapon); }
    virtual InfoPart* getInfoPart() const { return infoPart_.get(); }
    virtual void setInfoPart(InfoPart* part) { infoPart_.reset(part); }

    using PopupBase::showPopup;
    void showPopup(CellItem* cell);
    void drawUI();
    void onClick_LevelUp(KvButtonItem* sender);
    void onClick_GradeUp(KvButtonItem* sender);

private:
    struct AbilityRow {
        eng::Label* value = nullptr;
        eng::Label* bonus = nullptr;
    };

    void initStatistics();
    void initAbilities();
    void initButtons();
    void initPartPanel();
    void placeHeader();
    void drawWeapon();
    void drawPart();
    // A line's value, and in the bonus colour beside it what the parts add (hidden when empty).
    static void drawRow(AbilityRow& row, const std::string& value, const std::string& beside);
    // A part bonus in percent as the line shows it beside its value; none for no bonus.
    static std::string bonusText(float bonus);
    // The level-up button for the profile's level step, and the damage and DPS lines with what its
    // levels give.
    void drawLevelUpButton();
    // The fitted part tapped on the panel, in a popup of its own that goes away when closed.
    void openFittedPart(CellItem* cell);
    void showLevelUpGain(double gain);

    eng::RefPtr<CellItem> selectCell_;
    eng::RefPtr<InfoAmmo> infoAmmo_;
    eng::RefPtr<InfoPart> infoPart_;

    CellItem* itemCell_ = nullptr;
    eng::Label* nameLabel_ = nullptr;
    eng::Label* levelCapLabel_ = nullptr;
    eng::Node* statisticsBox_ = nullptr;
    std::array<eng::Label*, 4> statisticValues_{};
    eng::Node* abilityNode_ = nullptr;
    std::array<AbilityRow, ItemInfoText::kAbilityCount> abilityRows_{};
    AbilityRow dpsRow_;
    KvLabel* descriptionLabel_ = nullptr;
    PriceButton* levelUpButton_ = nullptr;
    TextButton* levelStepToggle_ = nullptr;
    // What the level-up button shows; the per-frame update redraws it when the gold changes it.
    LevelPurchase shownQuote_;
    TextButton* gradeUpButton_ = nullptr;
    eng::Node* partPanel_ = nullptr;
    std::array<CellItem*, 3> partCells_{};
};
