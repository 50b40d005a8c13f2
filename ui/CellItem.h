// A square tile for one weapon, one part or an amount of goods: the item's picture, its grade stars,
// its level or count, the mark of the weapon slot it is fitted to, an alarm dot and a selection mark
// (both shown by the screens). Tapping the tile's button runs the callback with the tile.
//
// The tile holds a reference to the record it shows, so a record the profile has since dropped stays
// readable until the tile is given another.
//
// Node names, for scripted taps: the tile's centre is its button's, so owners name the tile itself
// (see the screens' headers); the tile names none of its parts.
#pragma once

#include <functional>

#include "catalogue/GameTypes.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

class GradeStar;
class KvButtonItem;

class CellItem : public eng::Node {
public:
    enum Type : int {
        // A check mark ("icon_check.png") as selection mark.
        TypeCheck = 0,
        // A frame around the tile ("circle_32.png" nine-sliced) as selection mark.
        TypeFrame = 1,
    };
    using Callback = std::function<void(CellItem*)>;
    static constexpr float kSize = 128;

    static CellItem* create(Type type, Callback callback);
    ~CellItem() override;
    bool init() override;

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    void setInfo(InfoAmmo* weapon);
    void setInfo(InfoPart* part);
    // Goods, a weapon kind or a part kind by its resource picture, with a count.
    void setInfo(E_Resources kind, int index, int count);
    void setInfo(int kind, int index, int count) { setInfo(static_cast<E_Resources>(kind), index, count); }
    // Redraws from the record last given.
    void drawCell();
    void hideCell() { setVisible(false); }
    void onClick_cell(KvButtonItem* sender);

    Type getType() const { return type_; }
    InfoAmmo* getInfoAmmo() const { return weapon_.get(); }
    InfoPart* getInfoPart() const { return part_.get(); }
    int getGoodsKind() const { return goodsKind_; }
    int getGoodsIndex() const { return goodsIndex_; }
    int getGoodsCount() const { return goodsCount_; }
    KvButtonItem* getButton() const { return button_; }
    eng::Sprite* getIcon() const { return icon_; }
    eng::Sprite* getEquipBox() const { return equipBox_; }
    eng::Sprite* getEquipMark() const { return equipMark_; }
    GradeStar* getGradeStar() const { return gradeStar_; }
    eng::Label* getLevelLabel() const { return levelLabel_; }
    eng::Label* getCountLabel() const { return countLabel_; }
    // A nine-slice frame (type 1) or a check mark (other types); hidden until a screen shows it.
    eng::Sprite* getSelectMark() const { return selectMark_; }
    eng::Sprite* getAlarm() const { return alarm_; }

private:
    CellItem() = default;
    void build();

    Type type_ = TypeCheck;
    Callback callback_;
    KvButtonItem* button_ = nullptr;
    eng::Sprite* icon_ = nullptr;
    eng::Sprite* equipBox_ = nullptr;
    eng::Sprite* equipMark_ = nullptr;
    GradeStar* gradeStar_ = nullptr;
    eng::Label* levelLabel_ = nullptr;
    eng::Label* countLabel_ = nullptr;
    eng::Sprite* selectMark_ = nullptr;
    eng::Sprite* alarm_ = nullptr;
    eng::RefPtr<InfoAmmo> weapon_;
    eng::RefPtr<InfoPart> part_;
    int goodsKind_ = -1;
    int goodsIndex_ = 0;
    int goodsCount_ = 1;
};
